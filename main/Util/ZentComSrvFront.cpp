/*
 * Passes calls straight to a ZentComSrvImpl created in the constructor, adding no checks,
 * conversions or logging. Construction either completes the binding or throws, so a live object
 * has a non-null `impl` and the forwarders can use it directly. Status codes, reply texts and log
 * flags therefore all come from that one object, and deleting it releases the host's interfaces.
 */
#include "ZentComSrvFront.h"

#include "ZentComSrvImpl.h"

// If ZentComSrvImpl throws, its memory is freed by the language and this destructor does not run.
ZentComSrvFront::ZentComSrvFront() : impl(new ZentComSrvImpl) {}

ZentComSrvFront::~ZentComSrvFront() { delete impl; }

long ZentComSrvFront::getVersion() { return impl->getVersion(); }
void ZentComSrvFront::getErrorText(std::string& text) { impl->getErrorText(text); }
int ZentComSrvFront::getPartAtt(const char* part, const char* path, std::string& value) {
  return impl->getPartAtt(part, path, value);
}
int ZentComSrvFront::selectPart(const char* request, std::string& reply) { return impl->selectPart(request, reply); }
int ZentComSrvFront::setBinVariableSize(long number, long size) { return impl->setBinVariableSize(number, size); }
int ZentComSrvFront::setBinVariableData(long number, long offset, const char* hexData) {
  return impl->setBinVariableData(number, offset, hexData);
}
int ZentComSrvFront::freeBinVariable(long number) { return impl->freeBinVariable(number); }
int ZentComSrvFront::manageProductData(const char* request) { return impl->manageProductData(request); }
int ZentComSrvFront::manageCalculationDatabase(const char* request, std::string& reply) {
  return impl->manageCalculationDatabase(request, reply);
}
void ZentComSrvFront::setLogFlags(bool keepLastCall, bool printFailures, bool printAll) {
  impl->setLogFlags(keepLastCall, printFailures, printAll);
}
void ZentComSrvFront::getLogFlags(bool& keepLastCall, bool& printFailures, bool& printAll) const {
  impl->getLogFlags(keepLastCall, printFailures, printAll);
}
void ZentComSrvFront::getLastLogLine(std::string& line) const { impl->getLastLogLine(line); }
