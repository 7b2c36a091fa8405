#pragma once
#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;

// 定义班别: the shift-type editor, an edit frame above the grid of all types; the all-day rest
// type can be neither changed nor deleted.
class FrmARoll : public FunctionWindow {
    Q_OBJECT
public:
    explicit FrmARoll(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QGroupBox *frame() const { return m_frame; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    // 上班时间, 下班时间, 休息开始时间, 休息结束时间, 日有效工作时间
    QDateTimeEdit *picker(int index) const { return m_pickers[index]; }
    // 次日 of the end of work, of the rest start, of the rest end; 下班要签退; 休息要签到/签退
    QCheckBox *flagBox(int index) const { return m_flags[index]; }
    bool editing() const { return !m_mode.isEmpty(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum Picker { WorkStart, WorkEnd, RestStart, RestEnd, ValidTime };
    enum Flag { WorkEndNext, RestStartNext, RestEndNext, CheckEnd, CheckRest };
    void setBrowseMode(bool browse);
    void ShowShiftRow();
    void ReloadShiftTypes(const QString &findCriteria = QString());
    bool refuseProtected();
    void add();
    void edit();
    void remove();
    void SaveShiftType();
    void undo();
    void find();

    DataGrid *m_grid;
    QGroupBox *m_frame;
    std::unique_ptr<RecordSave> m_record;
    QLineEdit *m_code, *m_name;
    QDateTimeEdit *m_pickers[5];
    QCheckBox *m_flags[5];
    QList<QAction *> m_browseTools, m_editTools;
    QString m_mode;            // "新增确认" or "修改确认" while editing
    qint64 m_currentId = 0;
    QString m_shownCode, m_shownName;
    bool m_positioned = false;
};
