#include "ui/compute_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/text_formats.h"
#include "ui/control_list_box.h"
#include "ui/coordinate_export_box.h"
#include "ui/dialogs.h"
#include "ui/result_tables.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

// The dialog's first size: the set-ups' columns uncut and several warnings in view.
constexpr int kWidth = 1000;
constexpr int kHeight = 780;

QLineEdit* NumberEdit(const char* name, const char* text, const QString& accessibleName) {
  auto* edit = Named(new QLineEdit(QString::fromLatin1(text)), name);
  edit->setAccessibleName(accessibleName);
  edit->setMaximumWidth(90);
  return edit;
}

// Every column as wide as its text; the last takes what is left.
QTableWidget* FittedTable(QTableWidget* table) {
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// The rules of --repeated, in the chooser's order.
constexpr std::pair<survey::RepeatedRule, TextId> kRepeatedRules[] = {
    {survey::RepeatedRule::All, TextId::RepeatedAll},
    {survey::RepeatedRule::Mean, TextId::RepeatedMean},
    {survey::RepeatedRule::First, TextId::RepeatedFirst},
    {survey::RepeatedRule::Last, TextId::RepeatedLast}};

}  // namespace

ComputeDlg::ComputeDlg(std::shared_ptr<const survey::Job> job, Lang lang, const CodePage& codePage, Dialogs& dialogs,
                       QWidget* parent)
    : ComputationDlg("ComputeDlg", TextId::ComputeTitle, std::move(job), lang, codePage, dialogs, parent) {
  resize(kWidth, kHeight);
  QVBoxLayout* box = Rows();
  KnownEdit = ControlBox->KnownEdit;
  KnownBtn = ControlBox->KnownBtn;
  KnownLayoutBox = ControlBox->KnownLayoutBox;
  KnownSepBox = ControlBox->KnownSepBox;
  KnownUnitBox = ControlBox->KnownUnitBox;

  // As the command line's defaults: 30", 2 cm and 5 cm in height, backsights first, the origin at 0, 0, 0.
  auto* limits = new QHBoxLayout;
  RefractionCheck = Named(new QCheckBox(Tr(TextId::ComputeRefraction)), "RefractionCheck");
  RefractionCheck->setAccessibleName(Tr(TextId::ComputeRefraction).remove(QLatin1Char('&')));
  RefractionEdit = NumberEdit("RefractionEdit", "0.13", QStringLiteral("k"));
  RefractionEdit->setEnabled(false);
  ToleranceSecondsEdit = NumberEdit("ToleranceSecondsEdit", "30", QString());
  ToleranceMetresEdit = NumberEdit("ToleranceMetresEdit", "0.02", QString());
  ToleranceHeightEdit = NumberEdit("ToleranceHeightEdit", "0.05", QString());
  limits->addWidget(RefractionCheck);
  limits->addWidget(RefractionEdit);
  limits->addSpacing(24);
  limits->addWidget(LabelFor(Tr(TextId::ComputeToleranceSeconds), ToleranceSecondsEdit));
  limits->addWidget(ToleranceSecondsEdit);
  limits->addWidget(LabelFor(Tr(TextId::ComputeToleranceMetres), ToleranceMetresEdit));
  limits->addWidget(ToleranceMetresEdit);
  limits->addWidget(LabelFor(Tr(TextId::ComputeToleranceHeight), ToleranceHeightEdit));
  limits->addWidget(ToleranceHeightEdit);
  limits->addStretch(1);
  box->addLayout(limits);

  auto* rules = new QHBoxLayout;
  OrientKnownCheck = Named(new QCheckBox(Tr(TextId::ComputeOrientKnown)), "OrientKnownCheck");
  OrientKnownCheck->setAccessibleName(Tr(TextId::ComputeOrientKnown).remove(QLatin1Char('&')));
  const QString origin = Tr(TextId::ComputeOrigin).remove(QLatin1Char('&'));
  OriginNEdit = NumberEdit("OriginNEdit", "0", QString());
  OriginEEdit = NumberEdit("OriginEEdit", "0", origin + QStringLiteral(": E"));
  OriginZEdit = NumberEdit("OriginZEdit", "0", origin + QStringLiteral(": Z"));
  rules->addWidget(OrientKnownCheck);
  rules->addSpacing(24);
  rules->addWidget(LabelFor(Tr(TextId::ComputeOrigin), OriginNEdit));
  OriginNEdit->setAccessibleName(origin + QStringLiteral(": N"));
  rules->addWidget(OriginNEdit);
  rules->addWidget(OriginEEdit);
  rules->addWidget(OriginZEdit);
  rules->addStretch(1);
  rules->addWidget(ComputeBtn);
  box->addLayout(rules);

  SetupTree = Named(new QTreeWidget, "SetupTree");
  SetupTree->setHeaderLabels({Tr(TextId::ComputeColStation), Tr(TextId::ComputeColBacksights),
                              Tr(TextId::ComputeColOrientation), Tr(TextId::ComputeColResidualSeconds),
                              Tr(TextId::ComputeColResidualMetres), Tr(TextId::ComputeColShots),
                              Tr(TextId::ComputeColCheck)});
  SetupTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SetupTree->header()->setStretchLastSection(true);
  box->addWidget(LabelFor(Tr(TextId::ComputeSetups), SetupTree));
  box->addWidget(SetupTree, 3);

  FittedTable(WarningTable);
  RepeatedTable =
      FittedTable(ResultTable("RepeatedTable", {Tr(TextId::ComputeColName), Tr(TextId::ComputeColTimes),
                                                Tr(TextId::ComputeColSpread), Tr(TextId::ComputeColHeightSpread)}));
  auto* lists = new QHBoxLayout;
  auto* warnings = new QVBoxLayout;
  warnings->addWidget(LabelFor(Tr(TextId::ComputeWarnings), WarningTable));
  warnings->addWidget(WarningTable);
  auto* repeated = new QVBoxLayout;
  repeated->addWidget(LabelFor(Tr(TextId::ComputeRepeated), RepeatedTable));
  repeated->addWidget(RepeatedTable);
  lists->addLayout(warnings, 3);
  lists->addLayout(repeated, 2);
  box->addLayout(lists, 2);

  RepeatedRuleBox = Named(new QComboBox, "RepeatedRuleBox");
  for (const auto& [rule, id] : kRepeatedRules) RepeatedRuleBox->addItem(Tr(id));
  ExportBox->AddOption(LabelFor(Tr(TextId::ComputeRepeatedRule), RepeatedRuleBox), RepeatedRuleBox);
  AddClosingRows();

  connect(RefractionCheck, &QCheckBox::toggled, RefractionEdit, &QWidget::setEnabled);
  // A double click or Enter on a repeated name shows its first computation in the table.
  connect(RepeatedTable, &QTableWidget::activated, this, [this](const QModelIndex& index) {
    const auto& repeated = reduction_->repeated;
    if (index.row() < 0 || index.row() >= static_cast<int>(repeated.size())) return;
    const std::string& name = repeated[static_cast<std::size_t>(index.row())].name;
    const auto& points = reduction_->points;
    const auto first = std::find_if(points.begin(), points.end(), [&](const survey::ReducedPoint& point) {
      return point.kind == survey::PointKind::Shot && point.name == name;
    });
    if (first != points.end()) emit RowChosen(first->row);
  });
  ShowResult();
}

std::optional<survey::ReduceOptions> ComputeDlg::ReadOptions() {
  survey::ReduceOptions options;
  const auto number = [](const QLineEdit* edit) -> std::optional<double> {
    const Result<double> value = ParseDouble(edit->text().toStdString());
    if (!value || !std::isfinite(value.Value())) return std::nullopt;
    return value.Value();
  };
  if (RefractionCheck->isChecked()) {
    const auto k = number(RefractionEdit);
    if (!k || *k < 0 || *k >= 1) {
      dialogs_.Message(FromUtf8(FormatText(TextId::ComputeBadRefraction, lang_, RefractionEdit->text().toStdString())));
      return std::nullopt;
    }
    options.refraction = *k;
  }
  for (auto [edit, limit] : {std::pair{ToleranceSecondsEdit, &options.toleranceSeconds},
                             std::pair{ToleranceMetresEdit, &options.toleranceMetres},
                             std::pair{ToleranceHeightEdit, &options.toleranceHeight}}) {
    const auto value = number(edit);
    if (!value || *value < 0) {
      dialogs_.Message(FromUtf8(FormatText(TextId::ComputeBadTolerance, lang_, edit->text().toStdString())));
      return std::nullopt;
    }
    *limit = *value;
  }
  for (auto [edit, coordinate] : {std::pair{OriginNEdit, &options.origin.n}, std::pair{OriginEEdit, &options.origin.e},
                                  std::pair{OriginZEdit, &options.origin.z}}) {
    const auto value = number(edit);
    if (!value) {
      dialogs_.Message(FromUtf8(FormatText(TextId::ComputeBadOrigin, lang_, edit->text().toStdString())));
      return std::nullopt;
    }
    *coordinate = *value;
  }
  options.orient = OrientKnownCheck->isChecked() ? survey::OrientRule::Known : survey::OrientRule::Backsights;
  // So the warnings name the points a mean would merge.
  options.repeated =
      kRepeatedRules[std::clamp(RepeatedRuleBox->currentIndex(), 0, static_cast<int>(std::size(kRepeatedRules)) - 1)]
          .first;
  return options;
}

void ComputeDlg::Compute() {
  const auto options = ReadOptions();
  if (!options) return;
  const auto control = ControlBox->Read();
  if (!control) return;
  reduction_ = survey::Reduce(*job_, *control, *options);
  lastControl_ = *control;
  lastRefraction_ = options->refraction;
  ShowResult();
}

std::vector<survey::ReducedPoint> ComputeDlg::PointsToWrite() const {
  if (!reduction_) return {};
  const int at = std::clamp(RepeatedRuleBox->currentIndex(), 0, static_cast<int>(std::size(kRepeatedRules)) - 1);
  return survey::PointsToWrite(*reduction_, kRepeatedRules[at].first);
}

void ComputeDlg::ShowResult() {
  SetupTree->clear();
  WarningTable->setRowCount(0);
  RepeatedTable->setRowCount(0);
  const bool computed = reduction_ && !reduction_->points.empty();
  ExportBox->SetReady(computed);
  if (!reduction_) return;

  for (const survey::Setup& setup : reduction_->setups) {
    QStringList names;
    const survey::Backsight* largest = nullptr;
    for (const survey::Backsight& backsight : setup.backsights) {
      names << Names(backsight.name);
      if (!largest || std::fabs(backsight.residualSeconds) > std::fabs(largest->residualSeconds)) largest = &backsight;
    }
    const std::string orientation = survey::FormatAzimuth(setup.orientationDegrees, 0);
    const auto orientationText = [&] {
      switch (setup.orientationFrom) {
        case survey::OrientationFrom::Circle: return FormatText(TextId::ComputeCircle, lang_, orientation);
        case survey::OrientationFrom::Stated: return FormatText(TextId::ComputeStated, lang_, orientation);
        default: return orientation;
      }
    };
    auto* item = new QTreeWidgetItem(
        SetupTree, {Names(setup.name), names.join(QStringLiteral(", ")), FromUtf8(orientationText()),
                    largest ? Number(largest->residualSeconds, 1) : QString(),
                    largest ? Number(largest->residualMetres, 4) : QString(), QString::number(setup.points)});
    for (const survey::Backsight& backsight : setup.backsights) {
      QString check;
      if (backsight.checkDistance) {
        check = FromUtf8(FormatText(TextId::ComputeCheckText, lang_,
                                    {FormatFixed3(*backsight.checkDistance),
                                     backsight.checkHeight ? FormatFixed3(*backsight.checkHeight) : "-"}));
      }
      new QTreeWidgetItem(
          item, {Names(backsight.name), QString(), FromUtf8(survey::FormatAzimuth(backsight.degrees, 0)),
                 Number(backsight.residualSeconds, 1), Number(backsight.residualMetres, 4), QString(), check});
    }
    // Observations of known points that did not orient the set-up: where they landed.
    for (const survey::Backsight& check : setup.checks) {
      const QString landed =
          check.offset ? FromUtf8(FormatText(TextId::ComputeLandedText, lang_,
                                             {FormatFixed3(*check.offset),
                                              check.heightDifference ? FormatFixed3(*check.heightDifference) : "-"}))
                       : QString();
      auto* child = new QTreeWidgetItem(
          item, {FromUtf8(FormatText(TextId::ComputeCheckName, lang_, Names(check.name).toStdString())), QString(),
                 FromUtf8(survey::FormatAzimuth(check.degrees, 0)), Number(check.residualSeconds, 1),
                 Number(check.residualMetres, 4), QString(), landed});
      if (check.beyondTolerance) child->setForeground(0, QBrush(Qt::red));
    }
  }
  SetupTree->expandAll();

  const auto& warnings = reduction_->warnings;
  ShowWarnings(warnings);
  QString summary = FromUtf8(FormatText(TextId::SurveySummary, lang_,
                                        {std::to_string(reduction_->setups.size()),
                                         std::to_string(reduction_->points.size()), std::to_string(warnings.size())}));
  if (!computed) summary += QStringLiteral("; ") + Tr(TextId::SurveyNothingComputed);
  SummaryLabel->setText(summary);
  ShowRepeated();
}

void ComputeDlg::ShowRepeated() {
  const auto& repeated = reduction_->repeated;
  RepeatedTable->setRowCount(static_cast<int>(repeated.size()));
  for (int r = 0; r < static_cast<int>(repeated.size()); ++r) {
    const survey::Repeated& name = repeated[static_cast<std::size_t>(r)];
    RepeatedTable->setItem(r, 0, new QTableWidgetItem(Names(name.name)));
    RepeatedTable->setItem(r, 1, NumberItem(QString::number(name.count)));
    RepeatedTable->setItem(r, 2, NumberItem(FromUtf8(FormatFixed3(name.spreadHorizontal))));
    RepeatedTable->setItem(r, 3, NumberItem(FromUtf8(FormatFixed3(name.spreadVertical))));
  }
}

}  // namespace quorvane
