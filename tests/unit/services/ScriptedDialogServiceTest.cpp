#include "ScriptedDialogService.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(ScriptedDialogServiceTest, RecordsCallsAndAnswersInOrder) {
    ScriptedDialogService dialogs;
    dialogs.answers = {DialogAnswer::Yes, DialogAnswer::Cancel};
    dialogs.textAnswers = {"typed", "secret"};
    dialogs.fileAnswers = {QString("drives/a.kvd"), std::nullopt};

    EXPECT_EQ(dialogs.messageBox("Info", "Note", MessageIcon::Warning, MessageButtons::Ok),
              DialogAnswer::Ok)
        << "an OK-only box needs no scripted answer";
    EXPECT_EQ(dialogs.messageBox("Go?", "Q", MessageIcon::None, MessageButtons::YesNo),
              DialogAnswer::Yes);
    EXPECT_EQ(dialogs.messageBox("Wait?", "Error", MessageIcon::Stop, MessageButtons::OkCancel),
              DialogAnswer::Cancel);
    dialogs.showMessage("Done");
    EXPECT_EQ(dialogs.inputBox("Slave", "Address", "3"), "typed");
    EXPECT_EQ(dialogs.passwordBox("Access", "Password", ""), "secret");
    EXPECT_EQ(dialogs.openFile({"Open", "P|*.kvd", "old.kvd", "kvd"}), QString("drives/a.kvd"));
    EXPECT_EQ(dialogs.saveFile({"Save", "P|*.ref", "", "ref"}), std::nullopt);

    using Kind = ScriptedDialogService::Kind;
    ASSERT_EQ(dialogs.calls.size(), 8u);
    EXPECT_EQ(dialogs.calls[0].kind, Kind::MessageBox);
    EXPECT_EQ(dialogs.calls[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.calls[2].caption, "Error");
    EXPECT_EQ(dialogs.calls[2].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(dialogs.calls[3].kind, Kind::ShowMessage);
    EXPECT_EQ(dialogs.calls[3].text, "Done");
    EXPECT_EQ(dialogs.calls[4].prompt, "Address");
    EXPECT_EQ(dialogs.calls[4].defaultText, "3");
    EXPECT_EQ(dialogs.calls[5].kind, Kind::PasswordBox);
    EXPECT_EQ(dialogs.calls[6].filter, "P|*.kvd");
    EXPECT_EQ(dialogs.calls[6].fileName, "old.kvd");
    EXPECT_EQ(dialogs.calls[7].kind, Kind::SaveFile);
    EXPECT_EQ(dialogs.calls[7].defaultSuffix, "ref");
}

// Each of these fails the running test once and answers harmlessly.
void UnscriptedQuestion() {
    ScriptedDialogService dialogs;
    EXPECT_EQ(dialogs.messageBox("Overwrite?", "Q", MessageIcon::None, MessageButtons::YesNo),
              DialogAnswer::No);
}
void UnscriptedInput() {
    ScriptedDialogService dialogs;
    EXPECT_EQ(dialogs.inputBox("Slave", "Address", "3"), "3");
}
void UnscriptedFile() {
    ScriptedDialogService dialogs;
    EXPECT_EQ(dialogs.openFile({"Open", "P|*.kvd", "", ""}), std::nullopt);
}
void AnswerThatDoesNotFit() {
    ScriptedDialogService dialogs;
    dialogs.answers = {DialogAnswer::Yes};
    EXPECT_EQ(dialogs.messageBox("Wait?", "E", MessageIcon::Stop, MessageButtons::OkCancel),
              DialogAnswer::Cancel);
}
void AnswerLeftOver() {
    ScriptedDialogService dialogs;
    dialogs.fileAnswers = {std::nullopt};
}

TEST(ScriptedDialogServiceTest, UnexpectedCallsFailTheTestWithAClearMessage) {
    EXPECT_NONFATAL_FAILURE(UnscriptedQuestion(), "Unexpected Yes/No message box \"Overwrite?\"");
    EXPECT_NONFATAL_FAILURE(UnscriptedInput(), "Unexpected input box \"Address\"");
    EXPECT_NONFATAL_FAILURE(UnscriptedFile(), "Unexpected open dialog");
    EXPECT_NONFATAL_FAILURE(AnswerThatDoesNotFit(), "does not fit the OK/Cancel message box");
    EXPECT_NONFATAL_FAILURE(AnswerLeftOver(), "left unused");
}

} // namespace
