#pragma once
// The window of a tool with exactly one live channel at index 0 of its
// channels, fed by one device input under the channel-update lock, or one
// captured copy of such a channel shown in its place (the level tools, the
// spectrogram): the live/captured switch, the live input popup, which
// source is in use, the captured channel's removal, and the live channel
// in a project. Channel-neutral: a tool sees its own channel class through
// its hooks.
//
// Threads: setData() runs on the device's worker thread and hands the block
// to the live channel with the channel-update lock held (a tool that must
// never wait for it drops a block that meets it busy, and counts it). Every
// replacement or removal of the live channel holds the lock too, so no
// block is ever handed to a channel on its way out.

#include "ZEVODataViewWinController.h"

#include <atomic>
#include <cstdint>
#include <memory>

class QComboBox;

class ZEVOSingleLiveChannelWinController : public ZEVODataViewWinController {
public:
    using ZEVODataViewWinController::ZEVODataViewWinController;
    ~ZEVOSingleLiveChannelWinController() override;

    // ---- the shown channel ------------------------------------------------
    ZVODataChannelCore* liveChannel() const { return liveDataChannel(0); }
    ZVODataChannelCore* shownCaptureChannel() const { return capturedChannel_.load(); }
    bool inputChannelIsCurrent() const { return inputChannelIsCurrent_.load(); }
    // The live channel or the captured one, as the switch shows.
    ZVODataChannelCore* shownDataChannel() const;

    long isDataSourceInUse(const OVRAElement* item) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item) override;
    // One live channel: a route moves it to the channel.
    bool readsSourceChannel(const ZEVODeviceChannel* channel) const override;
    void capturedDataWasRemoved(OVRAElement* capturedData) override;
    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    void devicePropertiesChanged() override;
    void projectOutlineChanged() override;

    void liveInputChannelPopupAction();
    void updateLiveInputChannelMenu();
    QComboBox* liveInputChannelPopup() const { return liveInputChannelPopup_; }
    // Blocks dropped because the channel-update lock was busy.
    std::uint64_t droppedBusyBlocks() const { return droppedBusyBlocks_.load(std::memory_order_relaxed); }

    // The tool's redraw of the shown channel from the main thread.
    virtual void refreshDisplay() = 0;

protected:
    // ---- the tool's steps ------------------------------------------------
    // Shows a channel's settings in the controls and read-outs.
    virtual void showChannelInControls(ZVODataChannelCore* channel) = 0;
    // A new live channel was made: its label and first settings.
    virtual void configureMadeLiveChannel(ZVODataChannelCore* channel) = 0;
    // The live channel took another source.
    virtual void liveChannelRebound() {}
    // The shown channel or its source changed.
    virtual void sourceRefreshed() {}
    // Whether a decoded channel belongs to the tool.
    virtual bool acceptsDecodedChannel(const ZVODataChannelCore& channel) const = 0;
    // After the block went to the live channel, outside the lock.
    virtual void afterBlock(const float* data, int length, int stride)
    {
        (void)data;
        (void)length;
        (void)stride;
    }

    // The popup of the selected device's channels; the tool lays it out.
    QComboBox* makeLiveInputChannelPopup();
    void rebuildLiveInputChannelMenu();
    void selectedDeviceChanged() override;
    void windowWillClose() override;
    // The live channel takes another source and keeps its label.
    void rebindLiveChannel(ZEVODeviceChannel* source);
    // A captured channel the tool releases (its removal by another tool).
    void releaseCapturedChannel(ZVODataChannelCore* channel);
    void setInputChannelIsCurrent(bool current) { inputChannelIsCurrent_ = current; }
    // Settings of the window that the tool's own steps skip while a switch
    // of the shown channel is under way.
    bool switchingChannels() const { return switching_; }
    // A tool that must never wait on the worker thread drops a block that
    // meets the channel-update lock busy.
    void setDropsBusyBlocks(bool drop) { dropsBusyBlocks_ = drop; }

    // ---- the channels in an archive ----------------------------------------
    // The channel list (a window never shown still holds the live channel it
    // was restored with, first), then the live channel when there is one:
    // a window without a device writes none rather than an empty channel.
    void encodeSingleLiveChannels(tsl::KeyedArchiver& archiver) const;
    // The live channel is kept for the window's load; the other channels the
    // tool accepts become its captures.
    void decodeSingleLiveChannels(tsl::KeyedUnarchiver& unarchiver);
    ZVODataChannelCore* restoredLiveChannel() const { return restoredInputChannel_.get(); }
    // The decoded live channel, with its settings and readings, takes the
    // place and source of the one the window made; it is dropped when there
    // is none.
    void installRestoredLiveChannel();

private:
    void showCaptured(ZVODataChannelCore* captured);
    void forgetCaptured();

    std::unique_ptr<ZVODataChannelCore> restoredInputChannel_;
    // Read by the worker's reports, set on the main thread.
    std::atomic<ZVODataChannelCore*> capturedChannel_ {nullptr};
    std::atomic<bool> inputChannelIsCurrent_ {true};
    std::atomic<std::uint64_t> droppedBusyBlocks_ {0};
    bool switching_ = false;
    bool dropsBusyBlocks_ = false;
    QComboBox* liveInputChannelPopup_ = nullptr;
};
