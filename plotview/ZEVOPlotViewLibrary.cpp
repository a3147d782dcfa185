// The version the line plot library was built with.
extern "C" const char* ZEVOPlotViewVersion() { return TESSALINE_VERSION_STRING; }
