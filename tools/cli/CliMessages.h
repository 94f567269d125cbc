#pragma once

#include <QString>
#include <QStringList>

#include <string>

// Every message trelvik-cli writes for people, in English and in German. The language is the
// program's stored UI language: German when it is German, English otherwise.
namespace cli_message {

enum class Id {
    UnknownOption,
    OptionNeedsValue,
    OptionValue,
    Choice,
    Exclusive,
    OnlyWith,
    ArgumentMissing,
    TooManyArguments,
    ParameterAddress,
    Assignment,
    NotWritable,
    NoElements,
    NoBaudRate,
    InterfaceFailed,
    SlaveFailed,
    NoSlave,
    NotTheDrive,
    NoAnswer,
    Refused,
    Interrupted,
    CannotRead,
    CannotWrite,
    NotKvd,
    NoCatalogue,
    Saved,
    Written,
    WriteFailed,
    NotSent,
    AccessCodeFailed,
    NotInteger,
    Differences,
    NoDifferences,
    Unanswered,
    RefusedList,
    NoFaults,
    FaultsPresent,
    Acknowledged,
    StillFaulted,
    Traced,
    NoStations,
    HeadingParameter,
    HeadingValue,
    HeadingFile,
    HeadingDrive,
    HeadingName,
    HeadingAddress,
    HeadingStation,
    HeadingEntry,
    HeadingFault,
    HeadingText,
    HeadingResult,
    ResultDone,
    UnknownCommand,
    NoSection,
    MissingKey,
    ValueNotInteger,
    ProgressBlocks,
    BlocksWritten,
    BlocksRead,
    ProgressMotorParameters,
    MotorParametersWritten,
    MotorParametersRead,
    PasswordNeeded,
    ProgressPosition,
    ExpectedSeconds,
    ExpectedPosition,
    ExpectedBlock,
    DriveFault,
    NoTargetReached,
    TargetReached,
    OutputFailed,
    OutputFailedBecause,
    NoWriteRequest,
    HeadingAccess,
    AccessProtected,
    AccessReadOnly,
    ReadOnlyDifferences,
};

// Reads the stored UI language and sets it for these messages and the texts of the bus layer.
void useStoredLanguage();
bool german();

// The message with %1, %2, ... replaced by the arguments in turn.
QString text(Id id, const QStringList& arguments = {});
// The pattern with %1, %2, ... replaced by the arguments in turn, in one pass.
QString fill(const QString& pattern, const QStringList& arguments);
// The same as UTF-8 for a stream.
std::string line(Id id, const QStringList& arguments = {});

} // namespace cli_message
