#!/usr/bin/env bash
# Remakes the browser cache fixtures in tests/data/cache/: short media files made with ffmpeg
# (originals/), served on 127.0.0.1 with a long cache lifetime, fetched by headless Chromium and
# headless Firefox ESR with fresh profiles; the caches they wrote are copied to chromium/ and firefox/.
# Then the "played" caches: a page plays the originals in <audio>/<video> elements, fetches with Range:
# headers, plays from a server that answers in small pieces, leaves during a slow answer and fetches
# encoded answers; the browsers' caches of it go to chromium-played/ and firefox-played/.
# Then the "streams" caches (chromium-streams/, firefox-streams/), written while three pages played the way
# streaming sites do; the media are in originals/streams/, each piece's body equal to one original file
# (or, for slices, to bytes A-B of it), so a joined stream must equal these files concatenated in order:
#  - slices.html: two renditions of one video fetched in slices with fetch() and appended to one
#    MediaSource, a slice of video then a slice of audio in turn; each slice is its own entry, answered 200
#    with just its bytes (no Content-Range), address
#      /videoplayback?id=abc&itag=I&mime=M&clen=N&range=A-B&rn=K
#    itag=43  mime=video%2Fwebm  slices-video.webm (VP8), clen=its size, ranges of 8192 bytes from 0
#    itag=251 mime=audio%2Fwebm  slices-audio.webm (Opus), clen=its size, ranges of 4096 bytes from 0
#    rn counts every request from 1 (43:0-8191 rn=1, 251:0-4095 rn=2, 43:8192-16383 rn=3, ...); the last
#    range of each ends at clen-1.
#  - hls.html: /hls/stream.m3u8 (an ffmpeg -f hls media playlist), then the segments it lists in order,
#    /hls/segment0.ts ... segment3.ts (MPEG-TS, H.264 + AAC, 1 s each), each fetched whole (200).
#  - dash.html: /dash/manifest.mpd (ffmpeg -f dash, one video Representation id 0, SegmentTemplate
#    initialization="init-$RepresentationID$.mp4" media="chunk-$RepresentationID$-$Number%05d$.m4s",
#    startNumber 1, a SegmentTimeline of four segments), then /dash/init-0.mp4 and
#    /dash/chunk-0-00001.m4s ... chunk-0-00004.m4s in that order (200), appended to a SourceBuffer.
#  The pages themselves (slices.html, hls.html, dash.html) and a 404 favicon.ico are cached too; Firefox
#  also keeps an about:home entry.
# Then "killed": what a Chromium killed during downloads leaves (chromium-killed/Cache_Data): slow.html plays
# /slow/clip.mp4 in a <video> (a sparse entry) and fetches /slow/tone.flac (a plain entry), both answers
# trickling 2 KiB every half second, and Chromium is killed (SIGKILL) 2 s later: both are kept in part.
# And what a Firefox killed during a download leaves (firefox-killed/cache2): the page fetches
# /stall/noise.webm (originals/killed/noise.webm, 2 s of VP8 noise), whose answer stops after 264 KiB, and
# fetches it again with cache: "reload", which dooms the first entry; then Firefox is killed (SIGKILL).
# Left: cache2/doomed/<number> and entries/<hash> of the new answer, each the first 256 KiB of the body
# and 8 bytes 0xff, no metadata; the page, favicon.ico and about:home entries.
# Usage: make-cache-fixtures.sh [output folder] [all|fetched|played|streams|killed|serviceworker] [both|chromium|firefox]
# (the browsers apply to the played, streams and killed caches; the fetched ones are always made by both)
# Needs: chromium firefox-esr ffmpeg python3 brotli zstd (Debian packages). The tests only read the results.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../tests/data/cache}"
what="${2:-all}"
browsers="${3:-both}"
work="$(mktemp -d)"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

make_fetched() {
    media="$work/media"
    mkdir -p "$media"
    ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
    tone() { echo "sine=frequency=$1:duration=1:sample_rate=${2:-44100}"; }
    video="testsrc=duration=1:size=160x120:rate=10"
    exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)

    # MP3 with an ID3v2 tag (artist and title) and no ID3v1 tag.
    ff -f lavfi -i "$(tone 440)" "${exact[@]}" -c:a libmp3lame -b:a 32k -id3v2_version 3 -write_id3v1 0 \
        -metadata artist="Test Tones" -metadata title="Sine 440" "$media/tagged-v2.mp3"
    # MP3 with only an ID3v1 tag: it starts directly with a frame header. The 128-byte tag is appended
    # here ("TAG", title, artist, album, year, comment, genre), as this ffmpeg leaves it out.
    ff -f lavfi -i "$(tone 660)" "${exact[@]}" -c:a libmp3lame -b:a 32k -id3v2_version 0 "$media/tagged-v1.mp3"
    python3 - "$media/tagged-v1.mp3" <<'PY'
    import sys
    field = lambda text, width: text.encode("ascii").ljust(width, b"\0")
    tag = b"TAG" + field("Sine 660", 30) + field("Test Tones", 30) + field("", 30) + field("2026", 4) \
        + field("", 30) + bytes([255])
    with open(sys.argv[1], "ab") as f:
        f.write(tag)
PY
    # MPEG-2 Layer III (22,050 Hz) without any tag.
    ff -f lavfi -i "$(tone 330 22050)" "${exact[@]}" -c:a libmp3lame -b:a 24k -id3v2_version 0 \
        -write_xing 0 "$media/low-rate.mp3"
    ff -f lavfi -i "$(tone 550)" "${exact[@]}" -c:a aac -b:a 32k -f ipod "$media/tone.m4a"
    ff -f lavfi -i "$video" -f lavfi -i "$(tone 440)" -shortest "${exact[@]}" -c:v libx264 -preset ultrafast \
        -pix_fmt yuv420p -c:a aac -b:a 32k "$media/clip.mp4"
    ff -f lavfi -i "$video" "${exact[@]}" -c:v mpeg4 -q:v 10 -f mp4 "$media/videoplayback.mp4"
    ff -f lavfi -i "$video" -f lavfi -i "$(tone 440)" -shortest "${exact[@]}" -c:v libvpx -b:v 100k \
        -c:a libvorbis "$media/movie.webm"
    ff -f lavfi -i "$(tone 770)" "${exact[@]}" -c:a libvorbis "$media/tone.ogg"
    ff -f lavfi -i "$(tone 880 16000)" "${exact[@]}" -c:a flac "$media/tone.flac"
    ff -f lavfi -i "$(tone 990 8000)" "${exact[@]}" -c:a pcm_u8 "$media/tone.wav"
    ff -f lavfi -i "$(tone 1100)" "${exact[@]}" -c:a aac -b:a 32k -f adts "$media/tone.aac"
    ff -f lavfi -i "$video" "${exact[@]}" -c:v flv -q:v 10 "$media/clip.flv"
    # Not media: a picture and a style sheet are cached too and must stay unrecognised.
    ff -f lavfi -i "color=c=blue:size=16x16:duration=0.1" -frames:v 1 "${exact[@]}" "$media/picture.png"
    printf 'body { color: #222; }\n' > "$media/style.css"

    addresses=(tagged-v2.mp3 tagged-v1.mp3 low-rate.mp3 tone.m4a clip.mp4 "videoplayback?id=3" movie.webm
               tone.ogg tone.flac tone.wav tone.aac clip.flv picture.png style.css)
    {
        echo '<!doctype html><html><head><meta charset="utf-8"><title>fixtures</title></head><body><script>'
        printf 'const addresses = ['
        for a in "${addresses[@]}"; do printf '"/%s",' "$a"; done
        echo '];'
        cat <<'JS'
    (async () => {
        let done = 0;
        for (const a of addresses) {
            try {
                const response = await fetch(a);
                await response.arrayBuffer();
                done++;
            } catch (e) {}
        }
        await fetch("/done?fetched=" + done);
        setTimeout(() => window.close(), 3000);
    })();
JS
        echo '</script></body></html>'
    } > "$media/index.html"

    port_file="$work/port"
    done_file="$work/done"
    python3 "$here/cache-fixture-server.py" "$media" "$port_file" "$done_file" 2> "$work/server.log" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    port="$(cat "$port_file")"
    page="http://127.0.0.1:$port/index.html"

    # Waits until the page reported, then a little longer so the cache is written; then ends the browser
    # with SIGTERM, which both browsers answer with an orderly shutdown.
    wait_and_quit() {
        local pid=$1 name=$2
        for _ in $(seq 600); do [ -s "$done_file" ] && break; sleep 0.1; done
        [ -s "$done_file" ] || { echo "$name: the page did not finish" >&2; }
        echo "$name: $(cat "$done_file" 2>/dev/null)" >&2
        sleep 5
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    }

    # Chromium.
    rm -f "$done_file"
    chrome_profile="$work/chromium-profile"
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$chrome_profile" "$page" > "$work/chromium.log" 2>&1 &
    wait_and_quit $! chromium

    # Firefox ESR, with the disk cache forced on and placed inside the profile.
    rm -f "$done_file"
    firefox_profile="$work/firefox-profile"
    write_firefox_prefs "$firefox_profile"
    HOME="$work/firefox-home" firefox-esr --headless --no-remote --profile "$firefox_profile" "$page" \
        > "$work/firefox.log" 2>&1 &
    wait_and_quit $! firefox

    # The results: originals (without the page), and each browser's cache folder.
    rm -rf "$out/chromium" "$out/firefox"
    mkdir -p "$out/originals" "$out/chromium" "$out/firefox"
    find "$out/originals" -maxdepth 1 -type f -delete
    for a in "${addresses[@]}"; do
        f="${a%%\?*}"; [ "$f" = videoplayback ] && f=videoplayback.mp4
        cp "$media/$f" "$out/originals/"
    done
    cp -r "$chrome_profile/Default/Cache/Cache_Data" "$out/chromium/"
    cp -r "$firefox_profile/cache/cache2" "$out/firefox/" 2>/dev/null ||
        cp -r "$firefox_profile/cache2" "$out/firefox/"
    echo "chromium entries: $(ls "$out/chromium/Cache_Data" | grep -c '_0$' || true)"
    echo "firefox entries:  $(ls "$out/firefox/cache2/entries" 2>/dev/null | wc -l)"
}

# Ends a browser the orderly way (the cache is written as on a normal quit): Chromium through the DevTools
# protocol's Browser.close, Firefox through WebDriver BiDi's browser.close.
devtools_close() { python3 "$here/browser-close.py" devtools "$1"; }
bidi_close() { python3 "$here/browser-close.py" bidi "$1"; }

# Firefox's preferences for a fresh profile: the disk cache forced on and placed inside the profile.
write_firefox_prefs() {
    local profile=$1
    mkdir -p "$profile"
    cat > "$profile/user.js" <<PREFS
    user_pref("browser.cache.disk.enable", true);
    user_pref("browser.cache.memory.enable", false);
    user_pref("browser.cache.disk.smart_size.enabled", false);
    user_pref("browser.cache.disk.capacity", 262144);
    user_pref("browser.cache.disk.parent_directory", "$profile/cache");
    user_pref("dom.allow_scripts_to_close_windows", true);
    user_pref("browser.shell.checkDefaultBrowser", false);
    user_pref("browser.startup.homepage_override.mstone", "ignore");
    user_pref("datareporting.policy.dataSubmissionEnabled", false);
    user_pref("toolkit.telemetry.enabled", false);
    user_pref("app.update.enabled", false);
    user_pref("network.http.http3.enable", false);
    user_pref("media.autoplay.default", 0);
    user_pref("media.autoplay.blocking_policy", 0);
PREFS
}

# Serves a folder with cache-fixture-server.py; sets server_pid and port.
start_server() {
    local folder=$1 port_file=$2 done_file=$3 log=$4
    rm -f "$port_file" "$done_file"
    python3 "$here/cache-fixture-server.py" "$folder" "$port_file" "$done_file" 2> "$log" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    port="$(cat "$port_file")"
}
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

# Waits until the page reported to /done (at most $3 seconds), then a little longer so the cache is written.
wait_for_page() {
    local done_file=$1 name=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do [ -s "$done_file" ] && break; sleep 0.1; done
    echo "$name: $(cat "$done_file" 2>/dev/null || echo 'the page did not finish')" >&2
    sleep 5
}
# Waits for a browser asked to quit; kills it when it does not.
wait_for_quit() {
    local pid=$1
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Start a browser on a page with a fresh profile, in the background; browser_pid is its process.
start_chromium() {
    local profile=$1 page=$2 log=$3
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --autoplay-policy=no-user-gesture-required --remote-debugging-port=0 \
        --user-data-dir="$profile" "$page" > "$log" 2>&1 &
    browser_pid=$!
}
# Firefox ESR's cache ends up in <profile>/cache/cache2.
start_firefox() {
    local profile=$1 page=$2 log=$3
    write_firefox_prefs "$profile"
    HOME="$profile-home" firefox-esr --headless --no-remote --remote-debugging-port=0 --profile "$profile" \
        "$page" > "$log" 2>&1 &
    browser_pid=$!
}

# Opens a page in a browser (chromium or firefox), waits for it and closes the browser the orderly way.
run_browser() {
    local browser=$1 profile=$2 page=$3 done_file=$4 seconds=$5 log=$6
    "start_$browser" "$profile" "$page" "$log"
    wait_for_page "$done_file" "$browser" "$seconds"
    if [ "$browser" = chromium ]; then devtools_close "$profile"; else bidi_close "$log"; fi ||
        kill -TERM "$browser_pid" 2>/dev/null || true
    wait_for_quit "$browser_pid"
}

make_played() {
    local media="$work/played" port_file="$work/played-port" done_file="$work/played-done"
    mkdir -p "$media"
    find "$out/originals" -maxdepth 1 -type f -exec cp {} "$media/" \;
    cat > "$media/play.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>played</title></head><body><script>
// Six media played to their end in media elements (Range: bytes=0-, 206 answers).
const played = ["/tagged-v2.mp3", "/tone.m4a", "/tone.ogg", "/tone.flac", "/clip.mp4", "/movie.webm"];
function play(address, video) {
    return new Promise(resolve => {
        const element = document.createElement(video ? "video" : "audio");
        element.muted = true;
        element.preload = "auto";
        element.onended = () => resolve("ended " + address);
        element.onerror = () => resolve("error " + address);
        element.src = address;
        document.body.appendChild(element);
        element.play().catch(() => {});
        setTimeout(() => resolve("timeout " + address), 15000);
    });
}
// A medium the user stopped: the answer trickles in and the element goes after the first bytes.
function stopEarly(address) {
    return new Promise(resolve => {
        const element = document.createElement("video");
        element.muted = true;
        element.preload = "auto";
        element.onprogress = () => { element.removeAttribute("src"); element.load(); resolve("stopped"); };
        element.src = address;
        document.body.appendChild(element);
        element.play().catch(() => {});
        setTimeout(() => resolve("timeout " + address), 15000);
    });
}
(async () => {
    const log = [];
    for (const a of played) log.push(await play(a, a.endsWith(".mp4") || a.endsWith(".webm")));
    // A medium played whole from 4 KiB pieces: many ranges in one entry.
    log.push(await play("/pieces/tone.flac", false));
    log.push(await stopEarly("/slow/videoplayback.mp4"));
    // fetch() with Range: headers: one open range, one file in two ranges, the start of one file, and
    // two ranges of one file with a gap between them.
    for (const [a, ranges] of [["/tone.aac", ["bytes=0-"]], ["/low-rate.mp3", ["bytes=0-1199", "bytes=1200-"]],
                               ["/tagged-v1.mp3", ["bytes=0-999"]], ["/tone.wav", ["bytes=0-1999", "bytes=4000-"]]]) {
        for (const r of ranges) {
            try { await (await fetch(a, {headers: {Range: r}})).arrayBuffer(); log.push("range " + a + " " + r); }
            catch (e) { log.push("range failed " + a); }
        }
    }
    // Encoded answers.
    for (const a of ["/gzip/tone.ogg", "/deflate/clip.flv", "/br/movie.webm", "/zstd/tone.m4a"]) {
        try { await (await fetch(a)).arrayBuffer(); log.push("fetched " + a); }
        catch (e) { log.push("failed " + a); }
    }
    // A slow answer left before its end.
    const controller = new AbortController();
    fetch("/slow/clip.mp4", {signal: controller.signal}).then(r => r.arrayBuffer()).catch(() => {});
    await new Promise(r => setTimeout(r, 3000));
    controller.abort();
    await fetch("/done?" + encodeURIComponent(log.join(";")));
})();
</script></body></html>
HTML
    start_server "$media" "$port_file" "$done_file" "$work/played-server.log"
    play_in_browsers played "http://127.0.0.1:$port/play.html" "$done_file"
    stop_server
}

# Opens a page in each browser wanted (fresh profiles, one after the other) and keeps each one's cache as
# <browser>-<name>/ in the fixtures.
play_in_browsers() {
    local name=$1 page=$2 done_file=$3 browser
    for browser in chromium firefox; do
        wanted "$browser" || continue
        rm -f "$done_file"
        run_browser "$browser" "$work/$browser-$name" "$page" "$done_file" 120 "$work/$browser-$name.log"
        keep_cache "$browser" "$work/$browser-$name" "$out/$browser-$name"
    done
}

# What the browsers leave when they are killed (SIGKILL) while they write entries: Firefox an entry that a
# second request doomed (stall.html), Chromium a media element's sparse entry and a plain fetch (slow.html).
make_killed() {
    local media="$work/killed" port_file="$work/killed-port" done_file="$work/killed-done" browser
    mkdir -p "$media"
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=duration=2:size=320x240:rate=10,noise=alls=60:allf=t" \
        -fflags +bitexact -flags:v +bitexact -c:v libvpx -b:v 1300k -g 10 "$media/noise.webm"
    cp "$out/originals/clip.mp4" "$out/originals/tone.flac" "$media/"
    cat > "$media/stall.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>killed</title></head><body><script>
(async () => {
    fetch("/stall/noise.webm").then(r => r.arrayBuffer()).catch(() => {});
    await new Promise(r => setTimeout(r, 3000));
    fetch("/stall/noise.webm", {cache: "reload"}).then(r => r.arrayBuffer()).catch(() => {});
    await new Promise(r => setTimeout(r, 3000));
    await fetch("/done?stalled");
})();
</script></body></html>
HTML
    cat > "$media/slow.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>killed</title></head><body><script>
(async () => {
    const video = document.createElement("video");
    video.muted = true;
    video.preload = "auto";
    video.src = "/slow/clip.mp4";
    document.body.appendChild(video);
    fetch("/slow/tone.flac").then(r => r.arrayBuffer()).catch(() => {});
    await new Promise(r => setTimeout(r, 2000));
    await fetch("/done?slow");
})();
</script></body></html>
HTML
    start_server "$media" "$port_file" "$done_file" "$work/killed-server.log"
    for browser in chromium firefox; do
        wanted "$browser" || continue
        rm -f "$done_file"
        local page=slow.html
        [ "$browser" = firefox ] && page=stall.html
        "start_$browser" "$work/$browser-killed" "http://127.0.0.1:$port/$page" "$work/$browser-killed.log"
        for _ in $(seq 300); do [ -s "$done_file" ] && break; sleep 0.1; done
        echo "$browser: $(cat "$done_file" 2>/dev/null || echo 'the page did not finish')" >&2
        kill -KILL "$browser_pid" 2>/dev/null || true
        wait "$browser_pid" 2>/dev/null || true
        keep_cache "$browser" "$work/$browser-killed" "$out/$browser-killed"
    done
    stop_server
    rm -rf "$out/originals/killed"
    mkdir -p "$out/originals/killed"
    cp "$media/noise.webm" "$out/originals/killed/"
}

# Whether the browsers named on the command line (both by default) include this one.
wanted() { [ "$browsers" = both ] || [ "$browsers" = "$1" ]; }

# Copies a browser's cache folder out of its profile into the fixtures, replacing what was there, and says
# how many entries it holds: Chromium's Cache_Data (entries as _0 files, sparse ones with an _s too),
# Firefox's cache2 (entries/ and doomed/).
keep_cache() {
    local browser=$1 profile=$2 target=$3
    rm -rf "$target"
    mkdir -p "$target"
    if [ "$browser" = chromium ]; then
        cp -r "$profile/Default/Cache/Cache_Data" "$target/"
        echo "$target: $(ls "$target/Cache_Data" | grep -c '_0$' || true) entries," \
            "$(ls "$target/Cache_Data" | grep -c '_s$' || true) sparse" >&2
    else
        cp -r "$profile/cache/cache2" "$target/"
        echo "$target: $(ls "$target/cache2/entries" | wc -l) entries," \
            "$(ls "$target/cache2/doomed" 2>/dev/null | wc -l) doomed" >&2
    fi
}

# The streams: a WebM in two renditions fetched in slices, an HLS stream and a DASH stream (see the header).
make_stream_media() {
    local media=$1
    ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
    local exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)
    local video="testsrc=duration=3:size=160x120:rate=10" h264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p
        -g 10 -keyint_min 10 -sc_threshold 0 -b:v 40k)
    mkdir -p "$media"
    ff -f lavfi -i "$video" "${exact[@]}" -c:v libvpx -b:v 60k -g 10 -f webm "$media/slices-video.webm"
    ff -f lavfi -i "sine=frequency=440:duration=3:sample_rate=48000" "${exact[@]}" -c:a libopus -b:a 24k \
        -f webm "$media/slices-audio.webm"
    ff -f lavfi -i "${video/duration=3/duration=4}" -f lavfi -i "sine=frequency=550:duration=4" "${exact[@]}" \
        "${h264[@]}" -c:a aac -b:a 24k -f hls -hls_time 1 -hls_list_size 0 \
        -hls_segment_filename "$media/segment%d.ts" "$media/stream.m3u8"
    ff -f lavfi -i "${video/duration=3/duration=4}" "${exact[@]}" "${h264[@]}" -f dash -seg_duration 1 \
        -use_template 1 -use_timeline 1 -init_seg_name 'init-$RepresentationID$.mp4' \
        -media_seg_name 'chunk-$RepresentationID$-$Number%05d$.m4s' "$media/manifest.mpd"
}

# Script lines both Media Source pages share: appending a piece and waiting for it (a failure is logged,
# the fetching goes on), opening a MediaSource on a muted <video>, and playing what was appended to its end.
js_appended() {
    cat <<'JS'
function appended(buffer, data) {
    return new Promise(resolve => {
        if (!buffer) return resolve();
        buffer.onupdateend = buffer.onerror = () => resolve();
        try { buffer.appendBuffer(data); } catch (e) { log.push("append failed " + e.name); resolve(); }
    });
}
JS
}
js_open_media_source() {
    cat <<'JS'
    const video = document.createElement("video");
    video.muted = true;
    document.body.appendChild(video);
    const source = new MediaSource();
    video.src = URL.createObjectURL(source);
    await new Promise(resolve => source.addEventListener("sourceopen", resolve, {once: true}));
JS
}
js_play_to_end() {
    cat <<'JS'
    try { source.endOfStream(); } catch (e) {}
    await Promise.race([new Promise(r => video.onended = r), new Promise(r => setTimeout(r, 8000)),
                        video.play().then(() => new Promise(() => {}), () => {})]);
    log.push("played to " + video.currentTime.toFixed(1));
JS
}

# The slice page: both renditions fetched slice by slice (video and audio in turn, rn counting every
# request) and appended to one MediaSource; then the next page.
write_slices_page() {
    local media=$1
    {
    cat <<HTML
<!doctype html><html><head><meta charset="utf-8"><title>slices</title></head><body><script>
const renditions = [
    {itag: 43, mime: "video/webm", codecs: "vp8", size: $(stat -c %s "$media/slices-video.webm"), slice: 8192},
    {itag: 251, mime: "audio/webm", codecs: "opus", size: $(stat -c %s "$media/slices-audio.webm"), slice: 4096}];
HTML
    cat <<'HTML'
const log = [];
let rn = 0;
HTML
    js_appended
    cat <<'HTML'
(async () => {
HTML
    js_open_media_source
    cat <<'HTML'
    for (const r of renditions) {
        try { r.buffer = source.addSourceBuffer(r.mime + '; codecs="' + r.codecs + '"'); }
        catch (e) { log.push("no source buffer for " + r.itag); }
        r.next = 0;
    }
    while (renditions.some(r => r.next < r.size)) {
        for (const r of renditions.filter(r => r.next < r.size)) {
            const end = Math.min(r.next + r.slice, r.size) - 1;
            const address = "/videoplayback?id=abc&itag=" + r.itag + "&mime=" + encodeURIComponent(r.mime)
                + "&clen=" + r.size + "&range=" + r.next + "-" + end + "&rn=" + (++rn);
            const data = await (await fetch(address)).arrayBuffer();
            log.push(r.itag + ":" + r.next + "-" + end + "=" + data.byteLength);
            await appended(r.buffer, data);
            r.next = end + 1;
        }
    }
HTML
    js_play_to_end
    cat <<'HTML'
    sessionStorage.setItem("log", "slices " + log.join(","));
    location.href = "/hls.html";
})();
</script></body></html>
HTML
    } > "$media/slices.html"
}

# The HLS page: the playlist, then its segments in order, each fetched whole; then the next page.
write_hls_page() {
    cat > "$1/hls.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>hls</title></head><body><script>
(async () => {
    const playlist = new URL("/hls/stream.m3u8", location.href);
    const lines = (await (await fetch(playlist)).text()).split("\n").map(l => l.trim());
    const log = [];
    for (const line of lines.filter(l => l && !l.startsWith("#"))) {
        const data = await (await fetch(new URL(line, playlist))).arrayBuffer();
        log.push(line + "=" + data.byteLength);
    }
    sessionStorage.setItem("log", sessionStorage.getItem("log") + ";hls " + log.join(","));
    location.href = "/dash.html";
})();
</script></body></html>
HTML
}

# The DASH page: the manifest, its init segment and its media segments (SegmentTemplate with a
# SegmentTimeline) in order, appended to a MediaSource and played; then /done.
write_dash_page() {
    {
    cat <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>dash</title></head><body><script>
const log = [];
HTML
    js_appended
    cat <<'HTML'
(async () => {
    const manifest = new URL("/dash/manifest.mpd", location.href);
    const xml = new DOMParser().parseFromString(await (await fetch(manifest)).text(), "application/xml");
    const representation = xml.querySelector("Representation");
    const template = xml.querySelector("SegmentTemplate");
    const name = (pattern, number) => pattern.replace("$RepresentationID$", representation.getAttribute("id"))
        .replace(/\$Number(%0(\d+)d)?\$/, (all, format, width) => String(number).padStart(width || 0, "0"));
    let count = 0;
    for (const s of template.querySelectorAll("S")) count += 1 + Number(s.getAttribute("r") || 0);
    const addresses = [name(template.getAttribute("initialization"))];
    const first = Number(template.getAttribute("startNumber") || 1);
    for (let n = first; n < first + count; n++) addresses.push(name(template.getAttribute("media"), n));

HTML
    js_open_media_source
    cat <<'HTML'
    let buffer = null;
    const type = representation.getAttribute("mimeType") + '; codecs="' + representation.getAttribute("codecs") + '"';
    try { buffer = source.addSourceBuffer(type); } catch (e) { log.push("no source buffer for " + type); }
    for (const a of addresses) {
        const data = await (await fetch(new URL(a, manifest))).arrayBuffer();
        log.push(a + "=" + data.byteLength);
        await appended(buffer, data);
    }
HTML
    js_play_to_end
    cat <<'HTML'
    await fetch("/done?" + encodeURIComponent(sessionStorage.getItem("log") + ";dash " + log.join(",")));
})();
</script></body></html>
HTML
    } > "$1/dash.html"
}

make_streams() {
    local media="$work/streams" port_file="$work/streams-port" done_file="$work/streams-done"
    make_stream_media "$media"
    write_slices_page "$media"
    write_hls_page "$media"
    write_dash_page "$media"
    start_server "$media" "$port_file" "$done_file" "$work/streams-server.log"
    play_in_browsers streams "http://127.0.0.1:$port/slices.html" "$done_file"
    stop_server
    rm -rf "$out/originals/streams"
    mkdir -p "$out/originals/streams"
    cp "$media"/slices-*.webm "$media"/stream.m3u8 "$media"/segment*.ts "$media"/manifest.mpd "$media"/init-*.mp4 \
        "$media"/chunk-*.m4s "$out/originals/streams/"
}

# The service-worker caches: a page registers a service worker that keeps media in its Cache Storage
# (fetched past the HTTP cache, one answer gzip-encoded, one larger than a 64 KiB snappy chunk); the page
# then fetches one of them normally, so that it is in the HTTP cache too. Chromium's CacheStorage folder
# and HTTP cache go to chromium-serviceworker/, Firefox's storage/default/<origin>/cache folder and cache2
# to firefox-serviceworker/; the larger medium goes to originals-serviceworker/.
serviceworker_page() {
    local media=$1
    cat > "$media/sw.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>service worker</title></head><body><script>
(async () => {
    const log = [];
    try {
        await navigator.serviceWorker.register("/sw.js");
        const registration = await navigator.serviceWorker.ready;
        log.push("active " + !!registration.active);
        const cache = await caches.open("media");
        for (let i = 0; i < 100 && (await cache.keys()).length < 6; i++) await new Promise(r => setTimeout(r, 100));
        log.push("kept " + (await cache.keys()).length);
        // Also in the HTTP cache: fetched by the page itself.
        await (await fetch("/tone.ogg")).arrayBuffer();
        log.push("fetched /tone.ogg");
    } catch (e) {
        log.push("failed " + e);
    }
    await fetch("/done?" + encodeURIComponent(log.join(";")));
})();
</script></body></html>
HTML
    cat > "$media/sw.js" <<'JS'
const kept = ["/tagged-v2.mp3", "/tone.ogg", "/clip.mp4", "/gzip/tone.m4a", "/long-tone.wav", "/style.css"];
self.addEventListener("install", event => {
    event.waitUntil((async () => {
        const cache = await caches.open("media");
        for (const a of kept) {
            const response = await fetch(new Request(a, {cache: "no-store"}));
            await cache.put(a, response);
        }
        await self.skipWaiting();
    })());
});
self.addEventListener("activate", event => event.waitUntil(self.clients.claim()));
JS
}

make_serviceworker() {
    local media="$work/serviceworker" port_file="$work/sw-port" done_file="$work/sw-done"
    mkdir -p "$media"
    cp "$out"/originals/* "$media/"
    # Two seconds of 8-bit noise: about 88 KB that snappy cannot shrink, so its stream has two chunks.
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=duration=2:sample_rate=44100:seed=17" \
        -fflags +bitexact -flags:a +bitexact -c:a pcm_u8 "$media/long-tone.wav"
    serviceworker_page "$media"
    python3 "$here/cache-fixture-server.py" "$media" "$port_file" "$done_file" 2> "$work/sw-server.log" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    local page="http://127.0.0.1:$(cat "$port_file")/sw.html"
    sw_wait_for_page() {
        for _ in $(seq 600); do [ -s "$done_file" ] && break; sleep 0.1; done
        echo "$1: $(cat "$done_file" 2>/dev/null || echo 'the page did not finish')" >&2
        sleep 5
    }
    sw_end_browser() {
        for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    }

    local chrome="$work/chromium-sw"
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync --remote-debugging-port=0 \
        --user-data-dir="$chrome" "$page" > "$work/chromium-sw.log" 2>&1 &
    local pid=$!
    sw_wait_for_page chromium
    devtools_close "$chrome" || kill -TERM "$pid" 2>/dev/null || true
    sw_end_browser "$pid"

    rm -f "$done_file"
    local firefox="$work/firefox-sw"
    mkdir -p "$firefox"
    cat > "$firefox/user.js" <<PREFS
user_pref("browser.cache.disk.enable", true);
user_pref("browser.cache.memory.enable", false);
user_pref("browser.cache.disk.smart_size.enabled", false);
user_pref("browser.cache.disk.capacity", 262144);
user_pref("browser.cache.disk.parent_directory", "$firefox/cache");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("app.update.enabled", false);
user_pref("network.http.http3.enable", false);
user_pref("dom.serviceWorkers.enabled", true);
user_pref("dom.serviceWorkers.testing.enabled", true);
PREFS
    HOME="$work/firefox-sw-home" firefox-esr --headless --no-remote --profile "$firefox" "$page" \
        > "$work/firefox-sw.log" 2>&1 &
    pid=$!
    sw_wait_for_page firefox
    kill -TERM "$pid" 2>/dev/null || true
    sw_end_browser "$pid"
    kill "$server_pid" 2>/dev/null || true
    server_pid=""

    rm -rf "$out/chromium-serviceworker" "$out/firefox-serviceworker" "$out/originals-serviceworker"
    mkdir -p "$out/chromium-serviceworker/Service Worker" "$out/firefox-serviceworker" \
        "$out/originals-serviceworker"
    cp "$media/long-tone.wav" "$out/originals-serviceworker/"
    cp -r "$chrome/Default/Service Worker/CacheStorage" "$out/chromium-serviceworker/Service Worker/"
    cp -r "$chrome/Default/Cache/Cache_Data" "$out/chromium-serviceworker/"
    local origin
    for origin in "$firefox"/storage/default/http*; do
        mkdir -p "$out/firefox-serviceworker/storage/default/$(basename "$origin")"
        cp -r "$origin/cache" "$out/firefox-serviceworker/storage/default/$(basename "$origin")/"
    done
    cp -r "$firefox/cache/cache2" "$out/firefox-serviceworker/"
    echo "chromium service worker files: $(find "$out/chromium-serviceworker/Service Worker" -type f | wc -l)"
    echo "firefox service worker bodies: $(find "$out/firefox-serviceworker/storage" -name '*.final' | wc -l)"
}

case "$what" in
all) make_fetched; make_played; make_streams; make_killed; make_serviceworker ;;
fetched) make_fetched ;;
played) make_played ;;
streams) make_streams ;;
killed) make_killed ;;
serviceworker) make_serviceworker ;;
*) echo "usage: $0 [output folder] [all|fetched|played|streams|killed|serviceworker] [both|chromium|firefox]" >&2; exit 2 ;;
esac
du -sh "$out"
