#include "progress/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWindow>

#include <utility>

#include "progress/control_id.h"
#include "progress/dialog_units.h"
#include "progress/static_text.h"
#include "progress/window_placement.h"
#include "resources/string_table.h"

namespace vestra {
namespace {

// Template 105 in dialog units: the client area, then the controls in
// template order, which is their creation order and so their tab order.
constexpr QSize kTemplateSize(186, 79);

struct TemplateControl {
  int id;
  QRect rect;
};

constexpr TemplateControl kTemplateControls[] = {
    {ProgressDialog::kCancelId, QRect(67, 58, 50, 14)},
    {ProgressDialog::kBarId, QRect(15, 34, 154, 13)},
    {ProgressDialog::kPercentLabelId, QRect(85, 23, 18, 8)},
    {ProgressDialog::kStatusLineId, QRect(13, 7, 158, 8)},
};

QString InitialPercentText() {
  return QStringLiteral(" 0 %");
}

// The bar takes each end of the range as an unsigned 16-bit value.
int Low16(std::int32_t value) {
  return static_cast<std::uint16_t>(value);
}

}  // namespace

ProgressDialog::ProgressDialog(QWidget* mainWindowWidget, unsigned captionId)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      captionTextId(captionId == 0 ? kDefaultCaptionTextId : captionId),
      mainWindow(mainWindowWidget) {
  setObjectName(QStringLiteral("ProgressDialog"));
  setModal(false);

  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  cancelButton->setDefault(true);
  SetControlId(*cancelButton, kCancelId);

  bar = new StepProgressBar(this);
  bar->setObjectName(QStringLiteral("progressBar"));
  SetControlId(*bar, kBarId);

  percentLabel = new StaticText(InitialPercentText(), this);
  percentLabel->setObjectName(QStringLiteral("percentLabel"));
  SetControlId(*percentLabel, kPercentLabelId);

  statusLine = new StaticText(QString(), this);
  statusLine->setObjectName(QStringLiteral("statusLine"));
  SetControlId(*statusLine, kStatusLineId);

  connect(cancelButton, &QPushButton::clicked, this, &ProgressDialog::RequestCancel);
  LayOutFromTemplate();
}

ProgressDialog::~ProgressDialog() {
  Close();
}

void ProgressDialog::LayOutFromTemplate() {
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(kTemplateSize));
  for (const TemplateControl& control : kTemplateControls) {
    if (QWidget* widget = FindControl(*this, control.id)) {
      widget->setGeometry(units.ToPixels(control.rect));
    }
  }
  // The template gives the percent label 18 units, enough for "100%" in the
  // templates' own font; desktop fonts draw digits wider than their average
  // letter, and the label would then wrap the '%' out of sight. It grows to the
  // right, where the template leaves room, to keep its widest text whole.
  const int widest = percentLabel->SingleLineWidth(QStringLiteral("100%"));
  if (percentLabel->width() < widest) {
    percentLabel->resize(widest, percentLabel->height());
  }
}

bool ProgressDialog::Open(QWidget* ownerWindow) {
  if (windowOpen) {
    return true;
  }
  QWidget* resolved = ownerWindow != nullptr ? ownerWindow : mainWindow.data();
  owner = resolved != nullptr ? resolved->window() : nullptr;
  if (owner != nullptr && owner->isEnabled()) {
    owner->setEnabled(false);
    ownerDisabled = 1;
  }

  create();
  QWindow* window = windowHandle();
  if (window == nullptr || window->handle() == nullptr) {
    RestoreOwner();
    return false;
  }
  if (owner != nullptr) {
    window->setTransientParent(owner->windowHandle());
  }

  InitialiseWindow();
  windowOpen = true;
  show();
  activateWindow();
  return true;
}

void ProgressDialog::InitialiseWindow() {
  // A window made from the template starts with the template's texts.
  percentLabel->setText(InitialPercentText());
  statusLine->setText(QString());

  bar->SetRangeClamped(Low16(lower), Low16(upper));
  bar->SetStep(step);
  bar->SetPosition(lower);
  setWindowTitle(QString::fromUtf8(StringTableText(captionTextId)));
  cancelButton->setFocus();
  // The owner is disabled or absent by now, so the window is centred.
  CentreDialog(*this, owner, mainWindow);
}

void ProgressDialog::SetStatusText(const std::string& text) {
  if (!windowOpen) {
    return;
  }
  statusLine->setText(QString::fromStdString(text));
}

void ProgressDialog::SetBarRange(std::int32_t lowerEnd, std::int32_t upperEnd) {
  upper = upperEnd;
  lower = lowerEnd;
  if (windowOpen) {
    bar->SetRangeClamped(Low16(lower), Low16(upper));
  }
}

std::int32_t ProgressDialog::SetBarStep(std::int32_t newStep) {
  // The bar is given `step` whenever its window opens, so its previous step is
  // the field's previous value.
  const std::int32_t previous = std::exchange(step, newStep);
  if (windowOpen) {
    bar->SetStep(step);
  }
  return previous;
}

int ProgressDialog::TakeCancelRequest() {
  if (!windowOpen) {
    return 0;
  }
  PumpPendingMessages();
  return std::exchange(cancelRequested, 0);
}

int ProgressDialog::StepProgress() {
  if (!windowOpen) {
    return 0;
  }
  PumpPendingMessages();
  if (!windowOpen) {
    return 0;
  }
  const int previous = bar->StepIt();
  RefreshPercentLabel(std::int64_t{previous} + step);
  return previous;
}

// The percentage of `position` in lower..upper, truncated toward zero; past
// 100 it starts over (150 shows 50%, 200 shows 0%), and exactly 100 stays 100.
// Worked in 64 bits so that no position or range can overflow it. An empty
// range has no percentage, so the label keeps its text then. `position` is a
// 32-bit bar position plus a 32-bit step at most. The label is only
// rewritten when its text changes, about one step in ten for 1024 steps.
void ProgressDialog::RefreshPercentLabel(std::int64_t position) {
  if (!windowOpen || upper == lower) {
    return;
  }
  const std::int64_t span = std::int64_t{upper} - lower;
  std::int64_t percent = (position - lower) * 100 / span;
  if (percent != 100) {
    percent %= 100;
  }
  const QString text = QString::number(percent) + QLatin1Char('%');
  if (percentLabel->text() != text) {
    percentLabel->setText(text);
  }
}

void ProgressDialog::PumpPendingMessages() {
  if (!windowOpen) {
    return;
  }
  // Without WaitForMoreEvents this handles what is waiting and returns.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgressDialog::RestoreOwner() {
  if (ownerDisabled == 1 && owner != nullptr) {
    owner->setEnabled(true);
  }
  ownerDisabled = 0;
}

void ProgressDialog::Close() {
  if (!windowOpen) {
    return;
  }
  // The owner gets its input back before the window goes, so that the window
  // manager can hand the activation back to it.
  RestoreOwner();
  windowOpen = false;
  hide();
  if (QWindow* window = windowHandle()) {
    window->setTransientParent(nullptr);
  }
  owner = nullptr;
}

void ProgressDialog::reject() {
  if (windowOpen) {
    RequestCancel();
  }
}

void ProgressDialog::accept() {}

void ProgressDialog::done(int /*result*/) {}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  if (windowOpen) {
    event->ignore();
    RequestCancel();
  } else {
    event->accept();
  }
}

void ProgressDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    LayOutFromTemplate();
  }
  QDialog::changeEvent(event);
}

}  // namespace vestra
