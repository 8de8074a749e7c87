#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace platform {

// A failure reported by a platform service: the number and description the
// toolkit would give (32755 for a cancelled file dialog, 53 for a missing file ...).
class Error : public std::exception {
public:
    Error(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toUtf8())
    {}
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

// The error numbers the windows react to by number.
namespace errors {
inline constexpr int InvalidArgument = 5;
inline constexpr int Overflow = 6;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int InputPastEnd = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int RenameAcrossDrives = 74;
inline constexpr int PathFileAccessError = 75;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int InvalidPicture = 481;
inline constexpr int PrinterError = 482;
inline constexpr int DialogCancelled = 32755;
inline constexpr int InvalidFileName = 20477;
} // namespace errors

// Runs one step and swallows its failure: "a failing step is skipped and the next
// one runs". Returns whether the step completed.
template <class Step> bool attempt(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace platform
