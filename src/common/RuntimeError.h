#pragma once

#include <QString>
#include <stdexcept>

// The one exception of the core: a run-time error that keeps the number the user knew from the
// original program (6 overflow, 9 subscript out of range, 13 type mismatch, 53 file not found,
// 75 path/file access error, 380 invalid property value). Only the error tails that show such
// errors catch it.
class RuntimeError : public std::runtime_error {
  public:
    static constexpr int Overflow = 6;
    static constexpr int SubscriptOutOfRange = 9;
    static constexpr int TypeMismatch = 13;
    static constexpr int FileNotFound = 53;
    static constexpr int PathFileAccessError = 75;
    static constexpr int InvalidPropertyValue = 380;  // a list position the list does not hold

    // The standard description of `number`.
    explicit RuntimeError(int number) : RuntimeError(number, standardDescription(number)) {}
    RuntimeError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number) {}

    int number() const noexcept { return number_; }
    QString description() const { return QString::fromStdString(what()); }

    static QString standardDescription(int number) {
        switch (number) {
            case Overflow:
                return QStringLiteral("Overflow");
            case SubscriptOutOfRange:
                return QStringLiteral("Subscript out of range");
            case TypeMismatch:
                return QStringLiteral("Type mismatch");
            case FileNotFound:
                return QStringLiteral("File not found");
            case PathFileAccessError:
                return QStringLiteral("Path/File access error");
            case InvalidPropertyValue:
                return QStringLiteral("Invalid property value");
            default:
                return QStringLiteral("Application-defined or object-defined error");
        }
    }

  private:
    int number_;
};
