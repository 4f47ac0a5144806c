#include "ui/plan_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plan/svg_writer.h"
#include "platform/atomic_file.h"
#include "platform/plan_painter.h"
#include "ui/dialogs.h"
#include "ui/plan_canvas.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

constexpr double kDefaultToleranceSeconds = 10;

}  // namespace

PlanPanel::PlanPanel(Lang lang, Dialogs& dialogs, QWidget* parent)
    : QDockWidget(parent), lang_(lang), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PlanDock"));
  setWindowTitle(Tr(TextId::PlanTitle));
  setAccessibleName(Tr(TextId::PlanTitle));

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QHBoxLayout;
  LabelsBox = Named(new QComboBox, "PlanLabelsBox");
  LabelsBox->addItems({Tr(TextId::PlanLabelsNames), Tr(TextId::PlanLabelsCodes), Tr(TextId::PlanLabelsNone)});
  LabelsBox->setAccessibleName(Tr(TextId::PlanLabelsNames) + QStringLiteral(" / ") + Tr(TextId::PlanLabelsCodes));
  ShotLinesBox = Named(new QCheckBox(Tr(TextId::PlanShotLines)), "PlanShotLinesBox");
  ToleranceLabel = Named(new QLabel(Tr(TextId::PlanTolerance)), "PlanToleranceLabel");
  ToleranceBox = Named(new QDoubleSpinBox, "PlanToleranceBox");
  ToleranceBox->setRange(0, 3600);
  ToleranceBox->setDecimals(1);
  ToleranceBox->setValue(kDefaultToleranceSeconds);
  ToleranceBox->setAccessibleName(Tr(TextId::PlanTolerance));
  ToleranceLabel->setBuddy(ToleranceBox);
  SavePictureBtn = Named(new QPushButton(Tr(TextId::PlanExport)), "PlanSavePictureBtn");
  for (QWidget* w : std::initializer_list<QWidget*>{LabelsBox, ShotLinesBox, ToleranceLabel, ToleranceBox}) {
    bar->addWidget(w);
  }
  bar->addStretch(1);
  bar->addWidget(SavePictureBtn);
  layout->addLayout(bar);
  Canvas = Named(new PlanCanvas(lang), "PlanCanvas");
  Canvas->setAccessibleName(Tr(TextId::PlanTitle));
  layout->addWidget(Canvas, 1);
  setWidget(body);
  setFocusProxy(Canvas);

  connect(LabelsBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { Canvas->SetLabels(static_cast<plan::Labels>(index)); });
  connect(ShotLinesBox, &QCheckBox::toggled, Canvas, &PlanCanvas::SetShotLines);
  connect(ToleranceBox, &QDoubleSpinBox::valueChanged, this, &PlanPanel::ToleranceChanged);
  connect(SavePictureBtn, &QPushButton::clicked, this, &PlanPanel::SavePictureClick);
  SetPlan({}, true);
}

QString PlanPanel::Tr(TextId id) const { return FromUtf8(Text(id, lang_)); }

double PlanPanel::Tolerance() const { return ToleranceBox->value(); }

void PlanPanel::SetPlan(plan::Plan plan, bool fit) {
  const plan::PlanCounts counts = plan::CountPlan(plan);
  setAccessibleDescription(FromUtf8(
      FormatText(TextId::PlanDescription, lang_,
                 {std::to_string(counts.points), std::to_string(counts.setups), std::to_string(counts.warnings)})));
  Canvas->setAccessibleDescription(accessibleDescription());
  Canvas->SetPlan(std::move(plan), fit);
}

void PlanPanel::SavePictureClick() {
  if (const auto path = dialogs_.SaveFileName(Tr(TextId::PlanExportFilter), QStringLiteral("svg"))) SaveTo(*path);
}

void PlanPanel::SaveTo(const QString& path) {
  const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  const plan::Drawing drawing = Canvas->CurrentDrawing(true);
  const std::string bytes = png ? PlanPngBytes(drawing) : plan::SvgOf(drawing, Canvas->Plan());
  if (WriteFileAtomically(LocalPath(path), bytes)) {
    dialogs_.Message(FromUtf8(FormatText(TextId::PlanExportFailed, lang_, path.toStdString())));
  }
}

}  // namespace quorvane
