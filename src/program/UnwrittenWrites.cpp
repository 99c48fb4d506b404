#include "program/UnwrittenWrites.h"

#include <QStringList>
#include <algorithm>

#include "link/LostLink.h"

void UnwrittenWrites::note(const QString& what, HartResult r) {
    writes_.push_back({what, r});
}

bool UnwrittenWrites::any() const {
    return std::any_of(writes_.begin(), writes_.end(),
                       [](const Write& w) { return w.result != hart::SUCCESS; });
}

QString UnwrittenWrites::text() const {
    // The unanswered run at the end: from there on nothing went in.
    auto tail = writes_.end();
    while (tail != writes_.begin() && IsUnanswered(std::prev(tail)->result)) --tail;
    QStringList names;
    for (auto w = writes_.begin(); w != tail; ++w)
        if (w->result != hart::SUCCESS) names << QString("%1 (result %2)").arg(w->what).arg(w->result);
    if (tail != writes_.end()) {
        // A single last write keeps its result, as any other failed write does.
        names << (std::next(tail) == writes_.end()
                      ? QString("%1 (result %2)").arg(tail->what).arg(tail->result)
                      : tail->what + " and every write after it");
    }
    return names.join(", ");
}
