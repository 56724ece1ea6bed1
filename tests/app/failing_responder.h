// A dialog responder for the allocation-failure tests of the main window's
// commands.
#pragma once

#include "platform/Dialogs.h"
#include "support/AllocationFault.h"

#include <new>
#include <optional>

namespace testsupport {

// Answers the file dialog from the script, then fails the n-th allocation
// the command makes after it (only that one, or every one from it on); the
// boxes are recorded without counting. Once the heap is exhausted for good
// (FaultMode::HeapExhausted, fired) a box cannot be shown: it is recorded
// and then fails with std::bad_alloc, as a real box would.
class FailingResponder : public platform::DialogResponder {
public:
    FailingResponder(platform::ScriptedDialogResponder& script, long failAt, void (*onFault)(),
                     FaultMode mode)
        : script_(script), failAt_(failAt), onFault_(onFault), mode_(mode)
    {}

    std::optional<AllocationFault> fault;
    // The file dialog arms the fault; when clear, the test arms it itself
    // (Arm) at a later point of the command.
    bool armAtDialog = true;

    void Arm() { fault.emplace(failAt_, onFault_, mode_); }

    platform::MessageResult Message(platform::MessageKind kind, const QString& caption,
                                    const QString& text, platform::MessageButtons buttons) override
    {
        platform::MessageResult result;
        {
            AllocationFault::Pause pause;
            result = script_.Message(kind, caption, text, buttons);
        }
        if (mode_ == FaultMode::HeapExhausted && fault && fault->Fired())
            throw std::bad_alloc();
        return result;
    }
    std::optional<platform::FileDialogAnswer>
    OpenFile(const platform::FileDialogRequest& request) override
    {
        std::optional<platform::FileDialogAnswer> answer = script_.OpenFile(request);
        if (armAtDialog)
            Arm();
        return answer;
    }
    std::optional<platform::FileDialogAnswer>
    SaveFile(const platform::FileDialogRequest& request) override
    {
        return script_.SaveFile(request);
    }
    std::optional<std::uint32_t> ChooseColor(const platform::ColorDialogRequest& request) override
    {
        return script_.ChooseColor(request);
    }
    std::optional<QFont> ChooseFont(const platform::FontDialogRequest& request) override
    {
        return script_.ChooseFont(request);
    }

private:
    platform::ScriptedDialogResponder& script_;
    long failAt_;
    void (*onFault_)();
    FaultMode mode_;
};

}  // namespace testsupport
