#pragma once

#include "library/Subscriptions.h"

#include <QString>
#include <QStringList>

namespace soramado {

// What the window's "Follow" menus do to the followed keywords: the subscriptions file that
// soramado-cli watch and the background runs read, in its own format, changed in one step
// (Subscriptions). Every call reads the file anew, so that a change made meanwhile by the
// command line is seen. Throws AppError as Subscriptions does (a file that is not UTF-8, a
// FIFO, one that cannot be written) and KeywordError for a keyword that does not compile.
class Following {
public:
    explicit Following(QString subscriptionsPath) : subscriptions_(std::move(subscriptionsPath)) {}

    const QString& path() const { return subscriptions_.path(); }

    // How a series is followed: by its own keyword (seriesTitleKeyword), and through the
    // other followed keywords that match its title as a watch run matches them.
    struct SeriesFollowing {
        bool own = false;
        QStringList through;
        bool followed() const { return own || !through.isEmpty(); }
    };
    SeriesFollowing series(const QString& title) const;
    bool keywordFollowed(const QString& keyword) const;

    // Each is false when there was nothing to do: followed already, or not followed.
    bool followSeries(const QString& title);
    bool followKeyword(const QString& keyword);
    // Removes the series' own keyword, when followed by it.
    bool stopFollowingSeries(const QString& title);
    bool stopFollowingKeyword(const QString& keyword);

private:
    Subscriptions subscriptions_;
};

}  // namespace soramado
