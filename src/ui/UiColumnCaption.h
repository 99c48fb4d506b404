#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <vector>

// A caption that heads columns of controls: the parts of its text that two or more blanks set
// apart ("Lower value   Upper value      Unit") each stand centred over one of its columns, in
// order, whatever the font makes of the blanks. A part wider than its column is drawn in a font
// a little smaller, down to what keeps it over its column; a text with another number of parts
// (a language file may word it otherwise) is shown as a plain label.
class ColumnCaption : public QLabel {
public:
    // `columns` lie in the same window, below the caption, and live as long as it does.
    ColumnCaption(const QString& text, std::vector<const QWidget*> columns, QWidget* parent = nullptr);

    struct Parts {
        QFont font;
        std::vector<QRect> places;  // in the caption's coordinates
    };
    // Where the parts of the text stand and the font they are drawn in; no places for a plain
    // label.
    Parts parts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList texts() const;
    std::vector<const QWidget*> columns_;
};
