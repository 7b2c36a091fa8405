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
//       frmSet_Payment() : FunctionWindow(QStringLiteral("设置付款方式"))
//       {
//           addTool("Del", "删 除", [this] { grid->deleteCurrentRow(); });
//           addTool("ExportFile", "导 出", [this] { ExportGrid(this, grid->view()); });
//           addTool("Quit", "退 出", [this] { close(); });
//           grid = addGrid();
//           grid->setColumns({
//               GridColumn("代码", "PayMentCode").width(60),
//               GridColumn("名称", "PayMentName"),
//               GridColumn("类别", "PayMentType").values({{0, "现金"}, {1, "非现金"}}).dropDown(),
//               GridColumn("适用角色", "RoleList").locked().button(),
//               GridColumn("操作员", "UserCode").locked(),
//               GridColumn("操作时间", "ModiTime").format("yyyy-MM-dd hh:mm:ss").locked(),
//           });
//           grid->setAllowAdd(true);
//           grid->setAllowDelete(true);
//           grid->setAutoStamp(true);                 // OperatorStamp on every edited row
//           grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
//               if (e.caption == "名称" && e.newValue.toString().isEmpty()) {
//                   info("名称不能为空！");
//                   e.cancel = true;
//               }
//           });
//           grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(deleteQuestion()); });
//           roles = new PickListPanel(this);
//           roles->addList("允许结帐的权限列表", u',', true);
//           grid->onCellButton([this](int) {
//               roles->fill(0, "select RoleID, RoleName from Roles", "RoleID", "RoleName");
//               roles->open(grid, "适用角色", PickListPanel::Centred);
//           });
//           setRecordCounter(grid, RecordCounter::Prefixed);
//           setFitToMainWindow();                     // or setFitToMainWindow(false, 700, 25)
//           grid->setRecordset(DBConn().queryEditable("select * from PayMents order by PayMentCode",
//                                                    "PayMents", "PayMentCode"));
//       }
//   private:
//       DataGrid *grid;
//       PickListPanel *roles;
//   };
//   // once, where the subsystem registers its windows:
//   Windows::registerWindow("frmSet_Payment", [] { return new frmSet_Payment; });
//
// Cheat sheet
// - Toolbar: addTool(key, caption, handler); keys match exactly. setToolMatch(LowerCaseKey) before
//   adding tools for the lower-case toolbars (register the handler keys in lower case),
//   setToolMatch(ByPosition) for the by-position ones (handlers of addTool then go by position;
//   separators count). toolButton(key) is the button tests click.
// - Query panel: addQueryField("开始日期", new QDateEdit) puts a labelled box above the grids.
// - Grid cells of the current row by caption or field: grid->value(c) stored, grid->text(c) shown,
//   grid->setValue(c, v). After moving grid->recordset() in code, call grid->refresh().
//   Reloading: grid->setRecordset(DBConn().query(...)) or grid->requery("Id=5").
// - Events: onColumnSetup, onRowChange, onBeforeCellUpdate (cancel), onAfterCellUpdate,
//   onBeforeDelete (cancel), onHeaderClick (replaces the sort toggle), onDataError, onCellButton,
//   onDblClick, onClick, onMouseDown, onCellStyle, onRowStyle, onBeforeCellEdit (cancel).
//   "Move by 0 rows so the row is written at once" is grid->writeRow().
// - Printing and export take grid->view(): ExportGrid(this, grid->view()),
//   GridPrintPreview(this, grid->view(), settings).
// - Dialogs and edit windows: Windows::showWith("frmX", "AddNew", Windows::FormParamOK) answers
//   whether to reload; EditNavigation::showEditor(grid, "frmCard_Edit", "Edit", caption, false,
//   Windows::FormParam2Set) hands the list over and finds the edited row again; the edit window
//   keeps an EditNavigator and calls navigate(key) for "First", "Previous", "Next", "Last".
// - Editing panels: addEditPanel(ok, cancel), addField(label, box), onOpen / onAccept, open(adding).
// - Card reader: CardReadRequest(type, OneShot or Rearm, this), onAnswer(handler), post(), stop().
// - Messages: info(text), ask(text[, defaultNo]), errorBox(fixed, description); all through Messages.
#include "core/data/CardReadRequest.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/FunctionWindow.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
