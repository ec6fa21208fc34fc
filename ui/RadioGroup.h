#pragma once

#include <QGroupBox>
#include <QList>

class QRadioButton;

// A group box whose radio buttons (its direct children, in creation order) are items picked by
// index, as the class library's radio group does: marking another item reports Click, whether
// the user or ItemIndex marked it; marking the marked item again reports nothing.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    // The marked item, -1 when none is.
    int ItemIndex();
    // An index beyond the last item marks the last one; below 0 clears the mark.
    void setItemIndex(int index);
    QRadioButton* Item(int index);

signals:
    void Click();

protected:
    bool event(QEvent* event) override;

private:
    const QList<QRadioButton*>& items();

    QList<QRadioButton*> items_;
};
