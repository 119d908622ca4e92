#pragma once

#include "media/MediaBytes.h"
#include "media/MediaFacts.h"

// One reader per container family, each reading only the headers it needs through the bounded bytes of
// the medium (media/MediaBytes.h), each walk bounded in steps too. ReadMediaFacts chooses among them by the
// recognised type. None decodes a sample; none trusts a size, count or rate without checking it against
// the content's size.
MediaFacts ReadMp3Facts(MediaBytes& bytes);       // Mp3Duration.cpp
MediaFacts ReadAdtsFacts(MediaBytes& bytes);      // AdtsDuration.cpp
MediaFacts ReadMp4Facts(MediaBytes& bytes);       // Mp4Facts.cpp
MediaFacts ReadMatroskaFacts(MediaBytes& bytes);  // MatroskaFacts.cpp
MediaFacts ReadOggFacts(MediaBytes& bytes);       // OggDuration.cpp
MediaFacts ReadFlacFacts(MediaBytes& bytes);      // FlacDuration.cpp
MediaFacts ReadWavFacts(MediaBytes& bytes);       // WavDuration.cpp
MediaFacts ReadTransportFacts(MediaBytes& bytes); // TransportFacts.cpp
MediaFacts ReadFlvFacts(MediaBytes& bytes);       // FlvFacts.cpp
