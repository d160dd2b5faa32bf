#include "qt/label_fit.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QWidget>

namespace {

// Narrower than this is no longer pleasant to read; clipping is the lesser evil then.
constexpr int kNarrowestStretch = 60;

bool AllTextsFit(const QList<QLabel*>& labels) {
  for (const QLabel* label : labels) {
    if (QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->width()) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CondenseFontToFitLabels(QWidget* form) {
  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  QFont font = form->font();
  for (int stretch = QFont::Unstretched; !AllTextsFit(labels) && stretch > kNarrowestStretch;) {
    font.setStretch(--stretch);
    form->setFont(font);  // reaches the labels at once, the bold one included
  }
}
