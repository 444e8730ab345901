#pragma once

#include "app/formhost.h"

#include <functional>
#include <string>
#include <vector>

namespace app::test {

// A form host that records what the form asked of the desktop.
class FakeHost : public FormHost {
public:
    void ProcessMessages() override {
        ++processMessagesCalls;
        if (onProcessMessages) {
            onProcessMessages();
        }
    }
    void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
    int TextWidth(const std::u16string& text) override {
        return static_cast<int>(text.size()) * pixelsPerUnit;
    }
    void MinimizeWindow() override { windowEvents.push_back("minimize"); }
    void RestoreWindow() override { windowEvents.push_back("restore"); }
    bool TrySetClipboardText(const std::u16string& text) override {
        ++clipboardAttempts;
        if (clipboardLocked) {
            return false;
        }
        clipboard = text;
        return true;
    }
    std::u16string ClipboardText() override { return clipboard; }
    std::uint32_t TickCount() override { return ticks; }
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        ticks += milliseconds;
    }

    int pixelsPerUnit = 7;
    int processMessagesCalls = 0;
    std::function<void()> onProcessMessages;
    std::vector<std::u16string> messages;
    std::vector<std::string> windowEvents;
    std::u16string clipboard;
    bool clipboardLocked = false;
    int clipboardAttempts = 0;
    std::uint32_t ticks = 0;
    std::vector<std::uint32_t> sleeps;
};

} // namespace app::test
