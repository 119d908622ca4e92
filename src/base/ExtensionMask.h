#pragma once

#include <QString>

// The file mask "*." + extension with the meanings of the classic file search: letter case is ignored,
// "*.*" matches every name, "*." matches names without an extension, "*" and "?" are wildcards.
class ExtensionMask final {
public:
    explicit ExtensionMask(const QString& extension);
    bool matches(QStringView fileName) const;

private:
    enum class Kind { Everything, NoExtension, Pattern };
    Kind kind_;
    QString pattern_; // case-folded "*." + extension
};
