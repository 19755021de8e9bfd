/*
 * Hands out requests that the autorelease pool frees unless something retains them.
 */
#include "platform/net/HttpRequest.h"

namespace qoru {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

} // namespace qoru
