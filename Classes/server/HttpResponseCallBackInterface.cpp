/*
 * Withdraws a dying listener from the factory, whichever numbers it registered for.
 */
#include "server/HttpResponseCallBackInterface.h"

#include "server/HttpMessageFactory.h"

HttpResponseCallBackInterface::~HttpResponseCallBackInterface() {
    HttpMessageFactory::getInstance()->listenerDestroyed(this);
}
