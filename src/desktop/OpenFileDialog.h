#pragma once

#include <QObject>
#include <QString>
#include <optional>

// A modal choice of one existing file with a title and a name filter. Execute() is true when the user
// chose a file, whose full path is then in FileName; on cancel FileName keeps its previous value.
class TOpenDialog final : public QObject {
public:
    explicit TOpenDialog(QObject* owner);

    QString FileName;
    QString Title;
    // Qt's filter notation: "Description (patterns)".
    QString Filter;

    bool Execute();

    // Tests answer the next dialog instead of showing it: a path chooses it, nullopt cancels.
    static void setNextChoice(std::optional<QString> choice);
};
