#pragma once

#include <QString>
#include <vector>

#include "link/HartResult.h"

// The writes of a sequence that did not go in, for the text that ends it. Once the link is lost
// every later write of the sequence is refused unsent, so a run of unanswered writes that lasts
// to the sequence's end is named by its first write: "the gain and every write after it".
class UnwrittenWrites {
public:
    // A write of the sequence and its result; writes that went in count too.
    void note(const QString& what, HartResult r);
    bool any() const;
    // "the unit (result 3), the gain and every write after it"; empty when every write went in.
    QString text() const;

private:
    struct Write {
        QString what;
        HartResult result;
    };
    std::vector<Write> writes_;
};
