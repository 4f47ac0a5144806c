#include "ui/plan_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "plan/svg_writer.h"
#include "platform/atomic_file.h"
#include "platform/plan_painter.h"
#include "ui/dialogs.h"
#include "ui/plan_canvas.h"
#include "ui/plan_size_dlg.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

// As a reduction takes them unless told otherwise.
constexpr double kDefaultToleranceSeconds = 30;
constexpr double kDefaultToleranceMetres = 0.02;
// Ellipses of a few millimetres show as a few pixels at an ordinary zoom.
constexpr int kDefaultEllipseScale = 1000;
constexpr int kMaxEllipseScale = 100000;

QLabel* BuddyLabel(const QString& text, const char* name, QWidget* buddy) {
  auto* label = Named(new QLabel(text), name);
  label->setBuddy(buddy);
  buddy->setAccessibleName(text);
  return label;
}

}  // namespace

PlanPanel::PlanPanel(Lang lang, Dialogs& dialogs, QWidget* parent)
    : QDockWidget(parent), lang_(lang), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PlanDock"));
  setWindowTitle(Tr(TextId::PlanTitle));
  setAccessibleName(Tr(TextId::PlanTitle));

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  LabelsBox = Named(new QComboBox, "PlanLabelsBox");
  LabelsBox->addItems({Tr(TextId::PlanLabelsNames), Tr(TextId::PlanLabelsCodes), Tr(TextId::PlanLabelsNone)});
  LabelsBox->setAccessibleName(Tr(TextId::PlanLabelsNames) + QStringLiteral(" / ") + Tr(TextId::PlanLabelsCodes));
  ShotLinesBox = Named(new QCheckBox(Tr(TextId::PlanShotLines)), "PlanShotLinesBox");
  ToleranceBox = Named(new QDoubleSpinBox, "PlanToleranceBox");
  ToleranceBox->setRange(0, 3600);
  ToleranceBox->setDecimals(1);
  ToleranceBox->setValue(kDefaultToleranceSeconds);
  ToleranceLabel = BuddyLabel(Tr(TextId::PlanTolerance), "PlanToleranceLabel", ToleranceBox);
  ToleranceMetresBox = Named(new QDoubleSpinBox, "PlanToleranceMetresBox");
  ToleranceMetresBox->setRange(0, 100);
  ToleranceMetresBox->setDecimals(3);
  ToleranceMetresBox->setSingleStep(0.005);
  ToleranceMetresBox->setValue(kDefaultToleranceMetres);
  ToleranceMetresLabel = BuddyLabel(Tr(TextId::PlanToleranceMetres), "PlanToleranceMetresLabel", ToleranceMetresBox);
  SavePictureBtn = Named(new QPushButton(Tr(TextId::PlanExport)), "PlanSavePictureBtn");
  auto* bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelsBox, ShotLinesBox, ToleranceLabel, ToleranceBox,
                                                    ToleranceMetresLabel, ToleranceMetresBox}) {
    bar->addWidget(w);
  }
  bar->addStretch(1);
  bar->addWidget(SavePictureBtn);
  layout->addLayout(bar);

  LegendBox = Named(new QCheckBox(Tr(TextId::PlanLegend)), "PlanLegendBox");
  LegendBox->setChecked(true);
  OverlayBox = Named(new QCheckBox(Tr(TextId::PlanOverlay)), "PlanOverlayBox");
  OverlayBox->setEnabled(false);
  EllipseScaleBox = Named(new QSpinBox, "PlanEllipseScaleBox");
  EllipseScaleBox->setRange(1, kMaxEllipseScale);
  EllipseScaleBox->setValue(kDefaultEllipseScale);
  EllipseScaleLabel = BuddyLabel(Tr(TextId::PlanEllipseScale), "PlanEllipseScaleLabel", EllipseScaleBox);
  auto* second = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LegendBox, OverlayBox, EllipseScaleLabel, EllipseScaleBox}) {
    second->addWidget(w);
  }
  second->addStretch(1);
  layout->addLayout(second);

  Canvas = Named(new PlanCanvas(lang), "PlanCanvas");
  Canvas->setAccessibleName(Tr(TextId::PlanTitle));
  layout->addWidget(Canvas, 1);
  StatusLabel = Named(new QLabel, "PlanStatusLabel");
  StatusLabel->setWordWrap(true);
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(StatusLabel);
  setWidget(body);
  setFocusProxy(Canvas);

  connect(LabelsBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { Canvas->SetLabels(static_cast<plan::Labels>(index)); });
  connect(ShotLinesBox, &QCheckBox::toggled, Canvas, &PlanCanvas::SetShotLines);
  connect(LegendBox, &QCheckBox::toggled, Canvas, &PlanCanvas::SetLegend);
  connect(OverlayBox, &QCheckBox::toggled, this, [this](bool on) {
    Canvas->SetOverlayShown(on);
    ShowCounts();
  });
  connect(EllipseScaleBox, &QSpinBox::valueChanged, Canvas, [this](int scale) { Canvas->SetEllipseScale(scale); });
  Canvas->SetEllipseScale(EllipseScaleBox->value());
  connect(ToleranceBox, &QDoubleSpinBox::valueChanged, this, &PlanPanel::ToleranceChanged);
  connect(ToleranceMetresBox, &QDoubleSpinBox::valueChanged, this, &PlanPanel::ToleranceChanged);
  connect(SavePictureBtn, &QPushButton::clicked, this, &PlanPanel::SavePictureClick);
  SetPlan({}, true);
}

QString PlanPanel::Tr(TextId id) const { return FromUtf8(Text(id, lang_)); }

double PlanPanel::ToleranceSeconds() const { return ToleranceBox->value(); }

double PlanPanel::ToleranceMetres() const { return ToleranceMetresBox->value(); }

void PlanPanel::SetPlan(plan::Plan plan, bool fit) {
  Canvas->SetPlan(std::move(plan), fit);
  ShowCounts();
}

void PlanPanel::SetOverlay(plan::Overlay overlay) {
  const bool any = !overlay.Empty();
  Canvas->SetOverlay(std::move(overlay));
  OverlayBox->setEnabled(any);
  if (!any) OverlayBox->setChecked(false);
  ShowCounts();
}

void PlanPanel::ShowCounts() {
  const plan::Plan& plan = Canvas->Plan();
  const plan::PlanCounts counts = plan::CountPlan(plan);
  const QString description = FromUtf8(
      FormatText(TextId::PlanDescription, lang_,
                 {std::to_string(counts.points), std::to_string(counts.setups), std::to_string(counts.warnings)}));
  setAccessibleDescription(description);
  Canvas->setAccessibleDescription(description);
  int undrawn = plan.undrawn;
  if (OverlayBox->isChecked()) undrawn += Canvas->Overlay().undrawn;
  StatusLabel->setText(undrawn == 0 ? description
                                    : FromUtf8(FormatText(TextId::PlanStatusUndrawn, lang_,
                                                          {description.toStdString(), std::to_string(undrawn)})));
}

void PlanPanel::SavePictureClick() {
  PlanSizeDlg size(Canvas->size(), lang_, this);
  dialogs_.RunDialog(size);
  if (size.result() != QDialog::Accepted) return;
  if (const auto path = dialogs_.SaveFileName(Tr(TextId::PlanExportFilter), QStringLiteral("svg"))) {
    SaveTo(*path, size.Chosen().width(), size.Chosen().height());
  }
}

void PlanPanel::SaveTo(const QString& path, int width, int height) {
  const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  const plan::Drawing drawing = Canvas->DrawingOfSize(width, height);
  const plan::Overlay* overlay = OverlayBox->isChecked() ? &Canvas->Overlay() : nullptr;
  const std::string bytes = png ? PlanPngBytes(drawing) : plan::SvgOf(drawing, Canvas->Plan(), overlay);
  if (WriteFileAtomically(LocalPath(path), bytes)) {
    dialogs_.Message(FromUtf8(FormatText(TextId::PlanExportFailed, lang_, path.toStdString())));
  }
}

}  // namespace quorvane
