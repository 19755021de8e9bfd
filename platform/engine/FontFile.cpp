#include "platform/engine/FontFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qoru {

namespace {

// The stream's record comes first, so that FreeType's pointer to it is one to the whole.
struct FileStream {
    FT_StreamRec stream{};
    int file = -1;
};

// FreeType seeks with a count of zero, answering zero on success, and reads otherwise, answering the
// bytes read.
unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* self = reinterpret_cast<FileStream*>(stream);
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    ssize_t read = pread(self->file, buffer, count, static_cast<off_t>(offset));
    return read < 0 ? 0 : static_cast<unsigned long>(read);
}

void closeStream(FT_Stream stream) {
    std::unique_ptr<FileStream> self(reinterpret_cast<FileStream*>(stream));
    close(self->file);
}

} // namespace

FT_FaceRec_* openFontFace(FT_LibraryRec_* library, const std::string& path) {
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || fstat(file, &info) != 0) {
        if (file >= 0)
            close(file);
        return nullptr;
    }
    // From here FreeType owns the stream and closes it through closeStream, also when no face comes of it.
    auto* self = new FileStream();
    self->file = file;
    self->stream.size = static_cast<unsigned long>(info.st_size);
    self->stream.descriptor.value = file;
    self->stream.read = readAt;
    self->stream.close = closeStream;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = &self->stream;
    FT_Face face = nullptr;
    return FT_Open_Face(library, &arguments, 0, &face) == 0 ? face : nullptr;
}

} // namespace qoru
