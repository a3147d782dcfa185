#pragma once
// Answers the shell's alerts and file panels from a script, and records
// what was asked. An alert or panel nobody scripted fails the test and is
// answered with its last button (or a cancel).

#include "ZEVOAlertPresenter.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class ScriptedPresenter : public ZEVOAlertPresenter {
public:
    struct Panel {
        bool save = false;
        ZEVOFilePanel panel;
    };

    // The next alert is answered with the button of that title.
    void answer(const std::string& button) { answers_.push_back(button); }
    // The next save or open panel chooses that path, or is cancelled.
    void choose(std::optional<std::string> path) { paths_.push_back(std::move(path)); }

    // The next export panel chooses that path and format, or is cancelled.
    void chooseExport(std::optional<ZEVOExportChoice> choice) { exports_.push_back(std::move(choice)); }

    std::vector<ZEVOAlert> alerts;
    // Notices wait for no answer.
    std::vector<ZEVOAlert> notices;
    std::vector<Panel> panels;
    std::vector<ZEVOExportPanel> exportPanels;

    int runAlert(const ZEVOAlert& alert) override
    {
        alerts.push_back(alert);
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected alert: " << alert.title << " / " << alert.message;
            return int(alert.buttons.size()) - 1;
        }
        const std::string wanted = answers_.front();
        answers_.pop_front();
        for (std::size_t i = 0; i < alert.buttons.size(); ++i)
            if (alert.buttons[i] == wanted)
                return int(i);
        ADD_FAILURE() << "alert \"" << alert.title << "\" has no button \"" << wanted << "\"";
        return int(alert.buttons.size()) - 1;
    }
    void showNotice(const ZEVOAlert& alert) override { notices.push_back(alert); }
    std::optional<std::string> runSavePanel(const ZEVOFilePanel& panel) override { return runPanel(panel, true); }
    std::optional<std::string> runOpenPanel(const ZEVOFilePanel& panel) override { return runPanel(panel, false); }

    std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel& panel) override
    {
        exportPanels.push_back(panel);
        if (exports_.empty()) {
            ADD_FAILURE() << "unexpected export panel: " << panel.title << " / " << panel.message;
            return std::nullopt;
        }
        std::optional<ZEVOExportChoice> choice = exports_.front();
        exports_.pop_front();
        return choice;
    }

    bool scriptDone() const { return answers_.empty() && paths_.empty() && exports_.empty(); }

private:
    std::optional<std::string> runPanel(const ZEVOFilePanel& panel, bool save)
    {
        panels.push_back({save, panel});
        if (paths_.empty()) {
            ADD_FAILURE() << "unexpected " << (save ? "save" : "open") << " panel: " << panel.title;
            return std::nullopt;
        }
        std::optional<std::string> path = paths_.front();
        paths_.pop_front();
        return path;
    }

    std::deque<std::string> answers_;
    std::deque<std::optional<std::string>> paths_;
    std::deque<std::optional<ZEVOExportChoice>> exports_;
};
