#include "exchange/exchange_commands.h"

#include <gtest/gtest.h>

#include "exchange/coordinate_layouts.h"
#include "model/table_ops.h"

namespace quorvane {
namespace {

TEST(PlanOutput, ByTheKindChooser) {
  Table table;
  ApplyTableLayout(table, dkMeasure, Lang::English);

  const OutputPlan refused = PlanOutput(0, table);
  EXPECT_EQ(refused.action, OutputPlan::Action::Refuse);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(Text(*refused.refusal, Lang::Chinese), "无法导出空文件！");
  EXPECT_FALSE(refused.chooseFirstLayout);  // the early stop keeps the layout

  table.SetCell(1, 1, "STA");
  const OutputPlan measure = PlanOutput(0, table);
  EXPECT_EQ(measure.action, OutputPlan::Action::ExportPage);
  EXPECT_FALSE(measure.kind);
  EXPECT_FALSE(measure.appendDxfItem);
  EXPECT_TRUE(measure.enableSeparators);
  EXPECT_EQ(measure.saveFilter, TextId::FilterOutputMeasure);
  EXPECT_TRUE(measure.chooseFirstLayout);

  // No test for an empty table with coordinate data.
  Table empty;
  ApplyTableLayout(empty, dkCoordinate, Lang::English);
  const OutputPlan coordinate = PlanOutput(1, empty);
  EXPECT_EQ(coordinate.action, OutputPlan::Action::ExportPage);
  EXPECT_EQ(coordinate.kind, dkCoordinate);
  EXPECT_TRUE(coordinate.appendDxfItem);
  EXPECT_TRUE(coordinate.chooseFirstLayout);

  EXPECT_EQ(PlanOutput(2, empty).action, OutputPlan::Action::SaveCodeList);
  EXPECT_FALSE(PlanOutput(2, empty).kind);  // set only once a file is chosen
}

TEST(InputActionFor, ByTheDataKind) {
  EXPECT_EQ(InputActionFor(dkCoordinate), InputAction::ImportPage);
  EXPECT_EQ(InputActionFor(dkCode), InputAction::OpenCodeList);
  EXPECT_EQ(InputActionFor(dkMeasure), InputAction::None);
  EXPECT_EQ(InputActionFor(0), InputAction::None);
}

TEST(CoordinateLayouts, DialogFiltersAndNamesByListItem) {
  EXPECT_EQ(ExportFilterId(kDxfItemIndex), TextId::FilterExportDxf);
  EXPECT_EQ(ExportFilterId(3), TextId::FilterExportCass);
  EXPECT_EQ(ExportFilterId(5), TextId::FilterExportNcn);
  EXPECT_EQ(ExportFilterId(-1), TextId::FilterExportCoordinate);
  EXPECT_EQ(ImportFilterId(5), TextId::FilterImportNcn);
  EXPECT_EQ(ImportFilterId(kDxfItemIndex), TextId::FilterImportCoordinate);
  EXPECT_EQ(ExportExtension(kDxfItemIndex), "dxf");
  EXPECT_EQ(ExportExtension(3), "dat");

  EXPECT_EQ(LayoutIndexForPath("a/b.ncn"), 5);
  EXPECT_EQ(LayoutIndexForPath("PLAN.DAT"), 3);
  EXPECT_EQ(LayoutIndexForPath("x.ncn.txt"), std::nullopt);
  EXPECT_EQ(LayoutIndexForPath("dat"), std::nullopt);

  EXPECT_EQ(SeparatorFromButtons(true, true), ',');
  EXPECT_EQ(SeparatorFromButtons(false, true), ' ');
  EXPECT_EQ(SeparatorFromButtons(false, false), '\t');
  EXPECT_EQ(SeparatorNamed("tab"), Separator::Tab);
  EXPECT_EQ(SeparatorNamed("Tab"), std::nullopt);
}

}  // namespace
}  // namespace quorvane
