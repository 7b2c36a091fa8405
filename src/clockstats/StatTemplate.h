#pragma once
#include "core/data/Recordset.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <stdexcept>

class QWidget;

// One column of a clock-count statistics template, as the editor keeps it: nine texts.
struct StatColumn {
    QString name;        // empty: the column is left out
    QString kind;        // "0" counting column, "1" formula column
    QString items;       // ,001,007, or empty
    QString clockKinds;  // ,1,2, or empty (all kinds)
    QString clockRule;   // "X-Y" or "*X-Y" as typed, or empty
    QString formula;
    QString print;       // "1" printed, "0" not
    QString guestKind;   // "0" all, "1" walk-in, "2" group
    QString valueKind;   // "0" clocks, "1" receivable, "2" received
    bool isFormula() const;
};

// A template: its 162 columns and its two options, and the stored rows it was loaded from.
struct StatTemplateModel {
    static constexpr int kColumns = 162;
    std::array<StatColumn, kColumns> columns;
    bool handGroup = true;   // clocks counted apart per hand tag within one bill
    QString minutes = QStringLiteral("0");   // the minutes box's text
    Recordset stored;        // the template's rows as read (none for a new template)
};

// A definition string that cannot be read (no "/" after the name).
class StatDefinitionError : public std::runtime_error {
public:
    explicit StatDefinitionError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A figure of the rows the run counts that money cannot hold: the data's fault, told with the rows
// (technicians) that hold it, never as the template's
class StatFigureError : public StatDefinitionError {
public:
    using StatDefinitionError::StatDefinitionError;
};

namespace StatTemplate {
inline const QString kMainItem = QStringLiteral("技师钟数统计模板");
inline const QString kOptionPrefix = QStringLiteral("技师钟数-");
inline const QString kHandGroupOption = QStringLiteral("同一帐单有不同的手牌时分别计算头加钟");
inline const QString kMinutesOption = QStringLiteral("项目每钟分钟数小于设置值不与其它项目一起计算头加钟");

// the stored Item_Value of column n: "00".."09", "10".."161"
QString itemValueText(int n);

// The fields of a definition string as written: the layout letter, the name, then every further
// field ("/" runs in front skipped); rest is what follows the print flag, unchanged (a formula).
struct StatDefinitionFields {
    QChar letter;
    QString name;
    QString print;
    QString rest;
    QStringList fields;   // the fields after the print flag (item layout: items, kinds, window, guest, value)
};
// Splits a definition string. Throws StatDefinitionError when no "/" follows the name.
StatDefinitionFields SplitColumnDefinition(const QString &definition);

// Reads a definition string into a column. The item list goes through clean when given (the
// loading), unchanged otherwise (the statistics run). Throws StatDefinitionError.
StatColumn ParseColumnDefinition(const QString &definition,
                                 const std::function<QString(const QString &)> &clean = {});
// the definition string of a column; empty for a column without a name
QString SerializeColumnDefinition(const StatColumn &column);
// the first fault's message, empty when the whole template may be stored
QString ValidateTemplate(const StatTemplateModel &model);

// the codes of the list that are countable items now (TCEnable set, no quote), in comma form
QString CleanItemList(const QString &list);
// the same against a list of countable codes read once
QString CleanItemList(const QString &list, const QStringList &countable);
// the countable item codes (one read)
QStringList CountableItems();
// the names of the codes of a list joined by ","; keyKind "Num" compares numerically
QString CodeListNames(const QString &list, const QString &query, const QString &keyColumn, const QString &keyKind);

// ---- column moves: every one built from SwapColumns, the formulas' references following the columns
// exchanges columns a and b and every "[Ma]" / "[Mb]" in all formulas (whole references, exact case)
void SwapColumns(StatTemplateModel &model, int a, int b);
// one place up / down; false (nothing changed) at the first / last column
bool MoveColumnUp(StatTemplateModel &model, int s);
bool MoveColumnDown(StatTemplateModel &model, int s);
// column s directly before (or after) column t, the columns between moving one place towards s
void MoveColumnTo(StatTemplateModel &model, int s, int t, bool after);
// an empty column at s, the columns from s on one place further; the refusal's message, or empty
QString InsertColumn(StatTemplateModel &model, int s);
// the refusal of deleting column s (a formula names it), or empty
QString DeleteRefusal(const StatTemplateModel &model, int s);
// column s emptied and moved to the end, the columns after it one place back
void DeleteColumn(StatTemplateModel &model, int s);

// ---- template files: the header line, then "n@@@definition" per named column, CR LF line ends, code page 936
inline const QString kFileHeader = QStringLiteral("KVQ_EmpSumZS_Template:");
// a template file is far smaller: a larger one is refused unread
inline constexpr qint64 kMaxFileBytes = 1024 * 1024;
// the file's bytes for the model's named columns
QByteArray TemplateFileBytes(const StatTemplateModel &model);
// Reads a file's bytes into a copy of the model's columns (name and options stay); the model is
// replaced only when the whole file was read. Answers the refusal's message ("该文件内容为空", a bad
// header, a file over kMaxFileBytes, a line longer than the settings columns hold, a column number
// "nan" or "inf") or empty. Throws StatDefinitionError for a definition that cannot be read.
QString ReadTemplateFile(const QByteArray &bytes, StatTemplateModel &model);

// Fills the model from the stored rows and reads the two options (creating them when missing).
// An empty name leaves the model as it is. Throws DbError.
void LoadTemplate(const QString &name, StatTemplateModel &model);

// The save of the editor: checks, questions and the one transaction. name is the name box's text
// (trimmed here and handed back through it); oldName is the stored name ("" for a new template).
// The columns are written over the rows as loaded (LineSave): a column changed (or renamed with the
// template) over what was read of its row, a column added as a row, the rows of columns cleared deleted
// while they hold what was read. Refused when another station meanwhile changed a row written, added a
// column added here, renamed or deleted the template, or made one of its new name; the rows are then read
// anew, and each column the editor left as loaded takes what is stored now. Messages carry title.
// Answers true when the template was stored.
bool SaveTemplate(QWidget *parent, const QString &title, QString &name, const QString &oldName,
                  StatTemplateModel &model);
}
