#pragma once
// A presenter for benchmarks: every alert takes its default button,
// notices are not shown and every panel is cancelled, so nothing waits for
// a person.

#include "ZEVOAlertPresenter.h"

class SilentPresenter : public ZEVOAlertPresenter {
public:
    int runAlert(const ZEVOAlert&) override { return 0; }
    void showNotice(const ZEVOAlert&) override {}
    std::optional<std::string> runSavePanel(const ZEVOFilePanel&) override { return std::nullopt; }
    std::optional<std::string> runOpenPanel(const ZEVOFilePanel&) override { return std::nullopt; }
    std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel&) override { return std::nullopt; }
};
