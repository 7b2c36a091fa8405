#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The windows other than lists that add or change a row of a catalogue (a table whose rows have a code:
// CodeKeys), and how the code census drives each as a manager does, from the menu item on: the edit
// panels, the editors a list opens and the batches of numbered rows. Each action opens the windows it
// needs and leaves them open (a refused editor stays open); the census closes them after it.
namespace CodeEditors {

struct Editor {
    QString name;              // the window and what it keeps
    QStringList modules;       // the sources of its windows and of what writes its rows
    QString table;             // the catalogue it writes
    QVariantList kind;         // the code's leading columns the window does not take typed (a department's kind)
    QVariantList after;        // and its trailing ones (a top-level department's empty code)
    bool number = false;       // the code is a number
    QString freeCodes = QStringLiteral("Cz%1");   // the codes the census adds, by a running number
    // adds a row of the code as typed, the row's other needed values filled and the window's questions
    // answered
    std::function<void(const QString &code)> add;
    // changes the code of the row holding `from` to `to` (none: see `fixed`)
    std::function<void(const QString &from, const QString &to)> change;
    QString fixed;             // why the window changes no code of a written row
};

QList<Editor> all();

}
