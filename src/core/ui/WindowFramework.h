#pragma once
// Everything a function window is built from, in one include.
//
// A window is a class derived from FunctionWindow whose constructor declares its parts; its own
// rules are the event handlers. The framework does the rest: binding, writing an edited row when
// it is left (a failure is reported with the database's text, the row stays edited), operator
// stamps, the record counter, the header-click sort toggle, toolbar dispatch, placement over the
// main window, message titles.
//
//   class frmSet_Payment : public FunctionWindow {
//   public:
//       frmSet_Payment() : FunctionWindow(u"设置付款方式"_s)
//       {
//           addTool("Del", "删 除", [this] { m_grid->deleteCurrentRow(); });
//           addTool("ExportFile", "导 出", [this] { ExportGrid(this, m_grid->view()); });
//           addTool("Quit", "退 出", [this] { close(); });
//           m_grid = addGrid();
//           m_grid->setColumns({
//               GridColumn("代码", "PayMentCode").width(60),
//               GridColumn("名称", "PayMentName"),
//               GridColumn("类别", "PayMentType").values({{0, "现金"}, {1, "非现金"}}).dropDown(),
//               GridColumn("适用角色", "RoleList").locked().onButton([this] {
//                   m_roles->fill(0, "select RoleID, RoleName from Roles", "RoleID", "RoleName");
//                   m_roles->open(m_grid, "适用角色", PickListPanel::Centred);
//               }),
//               GridColumn("操作员", "UserCode").locked(),
//               GridColumn("操作时间", "ModiTime").dateTime().locked(),
//           });
//           m_grid->setAllowAdd(true);
//           m_grid->setAllowDelete(true);
//           m_grid->setAutoStamp(true);                 // OperatorStamp on every edited row
//           m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
//               if (e.caption == "名称" && e.newValue.toString().isEmpty()) {
//                   info("名称不能为空！");
//                   e.cancel = true;
//               }
//           });
//           m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(deleteQuestion()); });
//           m_roles = new PickListPanel(this);
//           m_roles->addList("允许结帐的权限列表", u',', true);
//           setRecordCounter(m_grid, RecordCounter::Prefixed);
//           setFitToMainWindow();                     // or setFitToMainWindow(false, 700, 25)
//           m_grid->setRecordset(DBConn().queryEditable("select * from PayMents order by PayMentCode",
//                                                    "PayMents", "PayMentCode"));
//       }
//   private:
//       DataGrid *m_grid;
//       PickListPanel *m_roles;
//   };
//   // once, where the subsystem registers its windows:
//   Windows::registerWindow("frmSet_Payment", [] { return new frmSet_Payment; });
//
// Reference windows (read these before writing a new one):
// - catalogue/frmSet_Price: an editable grid beside a tree, query panel, value list from a query,
//   one button handler per code-list column, the grid's query as one bound QueryCondition, two
//   panels over the window.
// - rooms/frmSet_HouseType_Time: master and detail grids side by side (setMaster), a value list
//   from a query, two edit panels.
// - packages/frmSet_HouseType_Pack: master and detail grids of one table (FreeItemRows), the delete
//   guard of a master with details, a rule panel.
// A window keeps its parts as private members with plain names (m_grid, m_tree) and gives tests
// accessors (grid(), tree()); its own rules are its private functions.
//
// Window mechanisms (use them; do not write them again in a window)
// - Panels over the window: derive from OverlayPanel (EditPanel, PickListPanel and its kinds
//   already do). openPanel() locks the rest of the window (toolbar, query panel, grids, trees),
//   draws the panel framed on its own background, centred (or at a point) and wholly inside the
//   window; closePanel() or any hide unlocks it.
// - Master and detail grids: details->setMaster(master, link) with a MasterLink (master key field,
//   detail table, the detail field holding the master's key, a further condition). The details
//   reload whenever the master moves; they can be added, changed and deleted (as far as declared
//   before setMaster) only for a saved master row; link.hasDetailsMessage refuses deleting a master
//   that has details (checked again under the write lock). Without a master grid:
//   showDetailsOf(key, saved). addGridsSideBySide(2) lays the two grids out.
// - Value lists from a query: GridColumn(...).valuesFrom(sql, params) is read at every load (value,
//   text); grid->reloadValueLists() after a change. GridValues::fromQuery(sql, params) gives the
//   same items for a combo box or a panel.
// - Button columns: GridColumn(...).onButton([this] { ... }), one handler per column; onCellButton
//   only for columns without one.
// - Read-only grids: grid->setReadOnly(). A row that is in the database: grid->rowSaved().
// - Query conditions: QueryCondition (core/data/QueryConditions.h) collects "and" parts with their
//   bound values: db.query("select * from T" + c.where(), c.params). LIKE on operator text:
//   LikePattern::contains(text) with LikePattern::escapeClause (core/data/LikePattern.h).
//
// Cheat sheet
// - Toolbar: addTool(key, caption, handler); keys match exactly. A key that works on the current
//   row: setToolNeedsRow(key, grid[, message]) after the grid exists: without a row the handler
//   does not run (the message is shown when given). A row read where there is none (NoCurrentRow)
//   is told "当前没有选中的记录！" by attempt and Application::notify; any other exception that escapes
//   a handler is shown and logged by Application::notify; never rely on that: guard the row. setToolMatch(LowerCaseKey) before
//   adding tools for the lower-case toolbars (register the handler keys in lower case),
//   setToolMatch(ByPosition) for the by-position ones (handlers of addTool then go by position;
//   separators count). toolButton(key) is the button tests click.
// - Query panel: addQueryField("开始日期", new DateTimeBox(DateTimeBox::Date)) puts a labelled box above the grids;
//   addQueryRange("时间", from, to) a "时间 [from] 至 [to]" group; addQueryGroup({check, box, ...})
//   any widgets kept together; addQueryLineBreak() starts a new line. Groups wrap to the window's
//   width; never add to queryPanel()->layout() by hand.
// - Placement (one rule, nothing to write): setFitToMainWindow() fills the main window's client
//   area below the offsets, its bottom edge inside; any other window and every FormWindow opens
//   at its design size (setDesignSize, else resize(), else its content's size) clipped to the
//   available area, centred over the window it was opened from; setOwnerSize() opens it at that
//   window's size. What cannot fit scrolls. No fixed sizes or minimum widths wider than 1024;
//   a tree beside a grid: TreeBeside (core/ui/TreeUtil.h); a row of filters: FlowLayout.
//   setWindowState(Qt::WindowMaximized) fills the main window's client area below its menu (a
//   window of any kind, a print preview too: the window manager is never asked to maximise); a
//   FormWindow taller than the screen puts its body() beside its fields, then its fields in two columns.
// - Dates and times: DateTimeBox (Date, DateTime, Time), never a bare QDateTimeEdit: it keeps what
//   is typed. A number with up-down buttons of its own arithmetic: UpDownBox, given its longest value
//   ("2900" of a year) so that it is as wide as that value. Status texts: a QLabel added to statusBar() wraps when it is longer than the window;
//   statusBar()->showMessage(text) shows beside the counter (messageLabel()). A query whose rows may
//   be none: grid->setNothingFoundText("没有找到数据") shows that word over the grid while it is empty.
// - Money in a grid that takes no edits shows two decimals unless the column has a format; a rate or
//   a count the database keeps in a money column: GridColumn(...).plainNumber().
// - A figure past what money holds (a file another program wrote): a list's cell and a footer given as
//   a figure show "超出范围" and the grid tells the manager which row holds it; a total or a label a
//   window works out shows it through MoneyRange::shown / read / sum / text (core/data/MoneyRange.h),
//   never Money::fromVariant, so that the window still opens. Reading one in a run throws MoneyOverflow,
//   a DbError naming the row: the run's Transaction rolls its staged rows back whole; name the row
//   where the run knows it better (e.named(u"卡号 "_s + no)).
// - Grid cells of the current row by caption or field: grid->value(c) stored, grid->text(c) shown,
//   grid->setValue(c, v). After moving grid->recordset() in code, call grid->refresh().
//   Reloading: grid->setRecordset(DBConn().query(...)) or grid->requery("Id=5").
// - Events: onColumnSetup, onRowChange, onBeforeCellUpdate (cancel), onAfterCellUpdate,
//   onBeforeDelete (cancel), onHeaderClick (replaces the sort toggle), onDataError, onCellButton
//   (columns without onButton),
//   onDblClick, onClick, onMouseDown, onCellStyle, onRowStyle, onBeforeCellEdit (cancel).
//   "Move by 0 rows so the row is written at once" is grid->writeRow().
// - Printing and export take grid->view(): ExportGrid(this, grid->view()),
//   GridPrintPreview(this, grid->view(), settings).
// - Dialogs and edit windows: Windows::showWith("frmX", "AddNew", Windows::FormParamOK) answers
//   whether to reload; EditNavigation::showEditor(grid, "frmCard_Edit", "Edit", caption, false,
//   Windows::FormParam2Set) hands the list over and finds the edited row again; the edit window
//   keeps an EditNavigator and calls navigate(key) for "First", "Previous", "Next", "Last".
// - Editing panels: addEditPanel(ok, cancel), addField(label, box), onOpen / onAccept, open(adding).
// - Saving a record read earlier (an editor, a detail dialog, an edit panel): write it through an
//   editable Recordset of the row as read (setValue of a value as read is no change), inside
//   RecordSave::write(rs, write, show) (core/ui/RecordSave.h; an edit panel's writeRecord(rs, write)):
//   a refusal leaves the row as read, and a change of another station meanwhile shows the row again
//   with the operator's typing kept where it does not collide. Call shown() once the boxes show a row.
//   A panel the window fills itself opens with open(adding, fill): the fill shows the row again.
//   A list shown line by line and saved whole (fixed rows of a tab, an ordered selection, a template's
//   columns) is saved over its rows as read with LineSave::write (core/data/LineSave.h), never by
//   deleting and inserting them: only the lines changed are written, the list described by its name's
//   fields, the fields a line is known by and whether it is kept under a name of its own; a RecordSave
//   over such a list's boxes is told each line's boxes (addLine), key first. A write inside a Transaction that
//   rolls back leaves the recordset's changes still to write, so a save refused late is saved whole next time.
//   A grid's panel that writes through writeRow() asks lastWriteChangedMeanwhile() after a refusal.
// - Pick lists of codes in a cell: PickListPanel (SingleListPanel, SelectAllListPanel, ItemRulePanel).
// - Card reader: CardReadRequest(type, OneShot or Rearm, this), onAnswer(handler), post(), stop().
// - Messages: info(text), ask(text[, defaultNo]), errorBox(fixed, description); all through Messages.
//   Any other box a window runs over itself (a dialog, a preview) runs through OwnBoxes::exec(box), never
//   box.exec(): the window stays until the box is answered, a close asked meanwhile waits for it.
// - Refusals: a check returns std::optional<Refusal>{message, focus} (core/data/Refusal.h), a check
//   that also works a value out returns Checked<T>{value, refusal} (RoomPackRule::amount,
//   PriceTypes::add); the focus is a box name the check's header declares (RoomTiming::PriceBox).
//   The window shows it with refuse(r[, icon, title]), which titles it with the window's caption
//   unless given and moves the cursor to the focus (setRefusalFocus maps the name to a box or grid
//   column; else a child of that object or accessible name). A database read or write runs in
//   attempt(fixedText, fn), which shows the fixed text and the database's text on failure and
//   answers whether it went through; windows on neither base call ::attempt(this, fixedText, fn).
// - Dialogs and edit windows derive from FormWindow (core/ui/FormWindow.h): addField(label, box),
//   addButton(caption, handler), Enter moving on, titled messages, refuse/attempt, the navigator and
//   the replies replyFormParam / replyDialogOK (frmOwnPwd, frmHouseType_Bed_Price and, with a tree in
//   body(), frmSet_PriceSortAdd show the shape).
// - Long runs: Progress (core/ui/Progress.h) over a ProgressReport that the domain code steps
//   (Progress::barIn(layout, parent) for a bar of the window's own, hidden until a run goes);
//   money in C++ is Money (core/data/Money.h); an input box is Messages::input.
// - Runs: a press that works figures out and stages them for the window's list and prints runs through
//   attemptRun(fixedText, fn) (a run that tells its failure itself holds a WindowRun::Run and calls its
//   finished()): after a run that stopped (refused, failed, cancelled), a print of staged rows or of the
//   window's grids says that the figures were not computed and prints nothing, until a run finishes
//   (core/ui/WindowRun.h). A print of no rows (a template whose selection finds none, a grid without
//   rows), before any run or after one that found nothing, says there is nothing to print. A sum
//   a run reads for a staged column goes through Staging::figure(column, value): past what money holds
//   it is refused under the caption the window's grid gives the column (or the run declares, captions()),
//   the lines behind it listed under the same caption; a staged column holding a code of another kind
//   than its name says is declared (Staging::codes), so that a refused row is named as the window names it.
// - Staging many rows: Staging::insertRows (multi-row statements), not a row at a time. A run clears the
//   owner's rows inside the Transaction that stages its own, so that a run failing anywhere leaves them
//   as they were.
#include "core/data/CardReadRequest.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/PickListPanel.h"
#include "core/data/QueryConditions.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"
#include "core/data/Literals.h"
