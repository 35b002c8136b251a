#include "app/about_dialog.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include "app/app_icon.h"
#include "progress/control_id.h"
#include "progress/dialog_units.h"
#include "progress/static_text.h"
#include "progress/window_placement.h"

namespace vestra {
namespace {

// Template 100 in dialog units.
constexpr QSize kTemplateSize(235, 55);
constexpr QRect kIconRect(11, 17, 20, 20);
constexpr QRect kVersionRect(40, 10, 119, 8);
constexpr QRect kNoticeRect(40, 40, 119, 8);
constexpr QRect kOkRect(178, 7, 50, 14);
constexpr QRect kContactRect(40, 25, 70, 10);
// The notice and contact lines lie below the OK button, so a line that the
// desktop's font draws wider than the template may grow up to this margin.
constexpr int kRightMargin = 7;

}  // namespace

AboutDialog::AboutDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(QStringLiteral("About Vestra"));

  // Template order, which is the tab order.
  iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("iconLabel"));
  versionLine = new StaticText(QStringLiteral("Vestra Version 1.02"), this);
  versionLine->setObjectName(QStringLiteral("versionLine"));
  noticeLine = new StaticText(QStringLiteral("A PIC16F84 programmer for the parallel port."), this);
  noticeLine->setObjectName(QStringLiteral("noticeLine"));
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  SetControlId(*okButton, kOkId);
  contactLine = new StaticText(QStringLiteral("Help: see the README."), this);
  contactLine->setObjectName(QStringLiteral("contactLine"));

  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  LayOutFromTemplate();
}

void AboutDialog::LayOutFromTemplate() {
  const DialogUnits units(font());
  setFixedSize(units.ToPixels(kTemplateSize));
  const QRect iconRect = units.ToPixels(kIconRect);
  iconLabel->setGeometry(iconRect);
  iconLabel->setPixmap(LoadAppIcon().pixmap(iconRect.size()));
  versionLine->setGeometry(units.ToPixels(kVersionRect));
  noticeLine->setGeometry(units.ToPixels(kNoticeRect));
  okButton->setGeometry(units.ToPixels(kOkRect));
  contactLine->setGeometry(units.ToPixels(kContactRect));

  noticeLine->KeepOnOneLine(width() - units.X(kRightMargin));
  contactLine->KeepOnOneLine(width() - units.X(kRightMargin));
}

void AboutDialog::setVisible(bool visible) {
  if (visible && !isVisible()) {
    okButton->setFocus();
    // The owner is disabled during the modal run, so the box is centred on it.
    CentreDialog(*this, parentWidget(), parentWidget());
  }
  QDialog::setVisible(visible);
}

}  // namespace vestra
