#pragma once

#include "playback/Mp4Boxes.h"
#include "playback/RecordingTags.h"

namespace soramado {

// What the boxes of a file say of its tags.
struct Mp4TagReading {
    enum class Outcome {
        Read,        // the tags the file holds; none may be there
        Unknown,     // no MP4 file, or its tags are in a form not read here: ffprobe's to tell
        Unreadable,  // the file could not be opened or read
    };
    Outcome outcome = Outcome::Unknown;
    RecordingTags tags;
    QString problem;  // why, when not Read
};

// The tags as ffmpeg's mp4 and ipod muxers write them: items of the iTunes list
// (moov/udta/meta with handler "mdir", then "ilst"), episode_id as the "tven" item, each value
// in a "data" box of UTF-8 text. Only box headers and the items wanted are read: never the
// samples, their tables or a cover picture. Tags in any other form (freeform "----" items,
// "mdta" keys, QuickTime strings) are Unknown, as is an index that does not hold together.
Mp4TagReading readMp4Tags(const Mp4Bytes& bytes);

}  // namespace soramado
