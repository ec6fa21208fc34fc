/*
 * Makes the direct child radio buttons of a group box readable and settable by index, with one
 * Click signal for the whole group. The methods reach the buttons through items(), which looks the
 * children up anew and connects those it has not met before.
 */
#include "ui/RadioGroup.h"

#include <QEvent>
#include <QRadioButton>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

int TRadioGroup::ItemIndex() {
    const auto& buttons = items();
    const auto marked = std::find_if(buttons.begin(), buttons.end(),
                                     [](QRadioButton* b) { return b->isChecked(); });
    return marked == buttons.end() ? -1 : static_cast<int>(marked - buttons.begin());
}

void TRadioGroup::setItemIndex(int index) {
    const auto& buttons = items();
    // With 4 buttons index 9 becomes 3; with none index 0 becomes -1, which equals ItemIndex.
    index = std::min(index, static_cast<int>(buttons.size()) - 1);
    if (index == ItemIndex()) return;
    if (index >= 0) {
        buttons[index]->setChecked(true);
        return;
    }
    QRadioButton* marked = buttons[ItemIndex()];
    // Qt refuses to uncheck the marked button of an exclusive group, so exclusivity is lifted for
    // the change.
    marked->setAutoExclusive(false);
    marked->setChecked(false);
    marked->setAutoExclusive(true);
}

QRadioButton* TRadioGroup::Item(int index) {
    return items().value(index);
}

bool TRadioGroup::event(QEvent* event) {
    // The form builds the buttons after the group; they are taken up once polished.
    if (event->type() == QEvent::ChildPolished) items();
    return QGroupBox::event(event);
}

const QList<QRadioButton*>& TRadioGroup::items() {
    const QList<QRadioButton*> children = findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (QRadioButton* button : children) {
        // A second connection to the same button would emit Click twice for one mark.
        if (items_.contains(button)) continue;
        connect(button, &QRadioButton::toggled, this, [this](bool marked) {
            if (marked) emit Click();
        });
    }
    items_ = children;
    return items_;
}
