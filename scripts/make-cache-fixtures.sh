#!/usr/bin/env bash
# Remakes the browser cache fixtures in tests/data/cache/: short media files made with ffmpeg
# (originals/), served on 127.0.0.1 with a long cache lifetime, fetched by headless Chromium and
# headless Firefox ESR with fresh profiles; the caches they wrote are copied to chromium/ and firefox/.
# Then the "played" caches: a page plays the originals in <audio>/<video> elements, fetches with Range:
# headers, plays from a server that answers in small pieces, leaves during a slow answer and fetches
# encoded answers; Chromium's cache of it goes to chromium-played/.
# Usage: make-cache-fixtures.sh [output folder] [all|fetched|played]
# Needs: chromium firefox-esr ffmpeg python3 brotli zstd (Debian packages). The tests only read the results.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../tests/data/cache}"
what="${2:-all}"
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
    mkdir -p "$firefox_profile"
    cat > "$firefox_profile/user.js" <<PREFS
    user_pref("browser.cache.disk.enable", true);
    user_pref("browser.cache.memory.enable", false);
    user_pref("browser.cache.disk.smart_size.enabled", false);
    user_pref("browser.cache.disk.capacity", 262144);
    user_pref("browser.cache.disk.parent_directory", "$firefox_profile/cache");
    user_pref("dom.allow_scripts_to_close_windows", true);
    user_pref("browser.shell.checkDefaultBrowser", false);
    user_pref("browser.startup.homepage_override.mstone", "ignore");
    user_pref("datareporting.policy.dataSubmissionEnabled", false);
    user_pref("toolkit.telemetry.enabled", false);
    user_pref("app.update.enabled", false);
    user_pref("network.http.http3.enable", false);
PREFS
    HOME="$work/firefox-home" firefox-esr --headless --no-remote --profile "$firefox_profile" "$page" \
        > "$work/firefox.log" 2>&1 &
    wait_and_quit $! firefox

    # The results: originals (without the page), and each browser's cache folder.
    rm -rf "$out/originals" "$out/chromium" "$out/firefox"
    mkdir -p "$out/originals" "$out/chromium" "$out/firefox"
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

# Ends a browser through the DevTools protocol's Browser.close (the cache is written as on a normal
# quit): the port comes from DevToolsActivePort in the profile, the command goes over a WebSocket.
devtools_close() {
    python3 - "$1" <<'PY'
import base64, json, os, socket, struct, sys
port, path = open(os.path.join(sys.argv[1], "DevToolsActivePort")).read().split()[:2]
s = socket.create_connection(("127.0.0.1", int(port)))
key = base64.b64encode(os.urandom(16)).decode()
s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, port, key)).encode())
reply = b""
while b"\r\n\r\n" not in reply:
    reply += s.recv(4096)
payload = json.dumps({"id": 1, "method": "Browser.close"}).encode()
mask = os.urandom(4)
frame = bytes([0x81]) + (bytes([0x80 | len(payload)]) if len(payload) < 126
                         else bytes([0x80 | 126]) + struct.pack(">H", len(payload)))
s.sendall(frame + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
try:
    s.recv(4096)
except OSError:
    pass
PY
}

make_played() {
    local media="$work/played" port_file="$work/played-port" done_file="$work/played-done"
    mkdir -p "$media"
    cp "$out"/originals/* "$media/"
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
    python3 "$here/cache-fixture-server.py" "$media" "$port_file" "$done_file" 2> "$work/played-server.log" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
    local profile="$work/chromium-played"
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --autoplay-policy=no-user-gesture-required --remote-debugging-port=0 \
        --user-data-dir="$profile" "http://127.0.0.1:$(cat "$port_file")/play.html" \
        > "$work/chromium-played.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1200); do [ -s "$done_file" ] && break; sleep 0.1; done
    echo "chromium played: $(cat "$done_file" 2>/dev/null || echo 'the page did not finish')" >&2
    sleep 5
    devtools_close "$profile" || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$server_pid" 2>/dev/null || true
    server_pid=""
    rm -rf "$out/chromium-played"
    mkdir -p "$out/chromium-played"
    cp -r "$profile/Default/Cache/Cache_Data" "$out/chromium-played/"
    echo "chromium played entries: $(ls "$out/chromium-played/Cache_Data" | grep -c '_[0s]$' || true)"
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
all) make_fetched; make_played ;;
fetched) make_fetched ;;
played) make_played ;;
serviceworker) make_serviceworker ;;
*) echo "usage: $0 [output folder] [all|fetched|played]" >&2; exit 2 ;;
esac
du -sh "$out"
