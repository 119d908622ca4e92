#!/usr/bin/env bash
# Remakes tests/data/durations/: one short, small file per container the media facts reader knows (made
# with ffmpeg), and table.tsv, what ffprobe says of each of them and of the media behind the browser cache
# fixtures (tests/data/cache/originals*, the joined streams as their pieces concatenated). The tests compare
# the reader's durations, picture sizes and codecs with the table; they never run ffmpeg themselves.
# table.tsv: file (relative to tests/data), duration in seconds, width, height, ffprobe's video codec name
# ("-" for none). The duration is ffprobe's "format" duration, except for MP3 and where there is none:
# there it is where the last packet of any stream ends less where the first begins (ffprobe's own duration
# of an MP3 without a frame-count header is a guess from the first frame's bit rate; a Matroska file
# without a Duration element has none).
# Needs: ffmpeg (with libmp3lame, libopus, libvorbis, libvpx, libx264). Usage: make-duration-fixtures.sh
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../tests/data"
out="$data/durations"
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
# A tone that turns to noise, so that a variable-rate encoder changes its rate between frames.
varied="aevalsrc=0.5*sin(440*2*PI*t)*lt(t\,1)+0.4*(random(0)-0.5)*gte(t\,1):s=22050:d=2.5"
tone="sine=frequency=440:sample_rate=8000:duration=1.5"
video="testsrc=duration=2:size=96x64:rate=5"

cd "$out"
ff -f lavfi -i "$varied" -ac 1 -c:a libmp3lame -q:a 9 "${exact[@]}" vbr-xing.mp3
ff -f lavfi -i "$varied" -ac 1 -c:a libmp3lame -q:a 9 -write_xing 0 "${exact[@]}" vbr-no-xing.mp3
ff -f lavfi -i "$varied" -ac 1 -c:a libmp3lame -b:a 24k -write_xing 0 "${exact[@]}" cbr.mp3
ff -f lavfi -i "$tone" -c:a aac -b:a 16k "${exact[@]}" tone.m4a
ff -f lavfi -i "$tone" -c:a aac -b:a 16k -f adts "${exact[@]}" tone.aac
ff -f lavfi -i "$video" -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p "${exact[@]}" plain.mp4
ff -f lavfi -i "$video" -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p -g 3 \
    -movflags frag_keyframe+empty_moov+default_base_moof "${exact[@]}" fragmented.mp4
ff -f lavfi -i "$video" -c:v libvpx-vp9 -b:v 20k -deadline realtime "${exact[@]}" with-duration.webm
# Written to a pipe, the muxer cannot go back to write the Duration element.
ff -f lavfi -i "$video" -c:v libvpx-vp9 -b:v 20k -deadline realtime "${exact[@]}" -f webm - > no-duration.webm
ff -f lavfi -i "$tone" -c:a libvorbis -q:a 0 "${exact[@]}" -f matroska - > no-duration.mkv
ff -f lavfi -i "$tone" -c:a libopus -b:a 8k "${exact[@]}" opus.ogg
ff -f lavfi -i "$tone" -c:a libvorbis -q:a 0 "${exact[@]}" vorbis.ogg
ff -f lavfi -i "$tone" -c:a flac -sample_fmt s16 "${exact[@]}" tone.flac
ff -f lavfi -i "$tone" -c:a pcm_u8 "${exact[@]}" tone.wav
ff -f lavfi -i "$video" -f lavfi -i "$tone" -c:v libx264 -preset ultrafast -crf 45 -pix_fmt yuv420p \
    -c:a aac -b:a 16k -shortest "${exact[@]}" -f mpegts clip.ts
ff -f lavfi -i "$video" -c:v flv -b:v 20k "${exact[@]}" clip.flv

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
streams="$data/cache/originals/streams"
cat "$streams"/segment{0,1,2,3}.ts > "$work/hls-joined.ts"
cat "$streams"/init-0.mp4 "$streams"/chunk-0-0000{1,2,3,4}.m4s > "$work/dash-joined.mp4"

facts() { # file, name in the table
    local end
    end="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")"
    case "$1" in *.mp3) end="N/A" ;; esac
    if [ "$end" = "N/A" ] || [ -z "$end" ]; then
        end="$(ffprobe -v error -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
            awk -F, '$1 != "N/A" && $1 != "" { s = $1 + 0; e = s + ($2 == "N/A" ? 0 : $2); if (!n++ || s < lo) lo = s; if (e > hi) hi = e }
                     END { printf "%.3f", hi - lo }')"
    fi
    local video
    video="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,codec_name -of csv=p=0 "$1")"
    local codec width height
    IFS=, read -r codec width height <<< "${video:-,,}"
    printf '%s\t%.3f\t%s\t%s\t%s\n' "$2" "$end" "${width:-0}" "${height:-0}" "${codec:--}"
}
{
    printf '# file\tduration\twidth\theight\tcodec\n'
    for f in vbr-xing.mp3 vbr-no-xing.mp3 cbr.mp3 tone.m4a tone.aac plain.mp4 fragmented.mp4 with-duration.webm \
        no-duration.webm no-duration.mkv opus.ogg vorbis.ogg tone.flac tone.wav clip.ts clip.flv; do
        facts "$f" "durations/$f"
    done
    for f in "$data"/cache/originals/*.* "$data"/cache/originals/streams/slices-*.webm "$data"/cache/originals-serviceworker/*; do
        case "$f" in *.png|*.css|*.mpd|*.m3u8) continue ;; esac
        facts "$f" "${f#"$data"/}"
    done
    facts "$work/hls-joined.ts" "cache/originals/streams/segment0.ts+"
    facts "$work/dash-joined.mp4" "cache/originals/streams/init-0.mp4+"
} > table.tsv
