/*
 * Ties a request's lifetime to its response with one retain and one release.
 */
#include "platform/net/HttpResponse.h"

namespace qoru {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_)
        request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_)
        request_->release();
}

} // namespace qoru
