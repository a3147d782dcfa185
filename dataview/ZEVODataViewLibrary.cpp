// Anchors the shared library's identity: the version the library was built
// with, so a plug-in loaded against another build can be refused.
extern "C" const char* ZEVODataViewVersion() { return TESSALINE_VERSION_STRING; }
