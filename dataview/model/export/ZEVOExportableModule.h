#pragma once
// A tool window as the export command sees it: its data channels, in the
// window's order. The tool-window base implements it (its ZVOLiveModuleCore
// operations of the same names answer both); the model cannot name the
// window class itself. Main thread.

class ZVODataChannelCore;

class ZEVOExportableModule {
public:
    virtual ~ZEVOExportableModule() = default;

    virtual unsigned dataChannelCount() const = 0;
    // nullptr out of range.
    virtual ZVODataChannelCore* dataChannelAtIndex(unsigned index) const = 0;
};
