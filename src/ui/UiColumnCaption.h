#pragma once

#include <QLabel>
#include <QRect>
#include <vector>

// A caption that heads columns of controls: the parts of its text that two or more blanks set
// apart ("Lower value   Upper value      Unit") each stand centred over one of its columns, in
// order, whatever the font makes of the blanks; parts wider than their columns move apart, a
// blank between two. A text with another number of parts (a language file may word it
// otherwise) is shown as a plain label.
class ColumnCaption : public QLabel {
public:
    // `columns` lie in the same window, below the caption, and live as long as it does.
    ColumnCaption(const QString& text, std::vector<const QWidget*> columns, QWidget* parent = nullptr);
    // Where each part of the text stands, in the caption's coordinates; none for a plain label.
    std::vector<QRect> partPlaces() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList parts() const;
    std::vector<const QWidget*> columns_;
};
