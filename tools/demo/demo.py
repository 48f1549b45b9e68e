#!/usr/bin/env python3
"""Runs doravin against stand-in servers on this machine: the demo of `bash tools/run.sh`.

  demo.py --program DORAVIN --folder DIR --modules NODE_MODULES [-- arguments for doravin]

DIR (build/demo from run.sh) keeps everything: the content built once from catalog.json
("content/": sounds by sox, packages by zip, previews by opusenc, peak data, SVG pictures), the
demo CA and server certificate ("tls/"), the program's home and XDG folders ("home/"), the
servers' files of the current run ("run/") and the logs ("logs/"). NODE_MODULES is the folder
holding oidc-provider for the sign-in server.

Starts nginx (TLS, HTTP/2) serving the content, the cloud API stand-in answering from a scenario
made from the catalog, and the OpenID Connect sign-in server, each on a port the system picks, then
doravin pointed at them with SSL_CERT_FILE naming the demo CA and the demo's xdg-open first on
PATH. Without a display it starts Xvfb (software Vulkan, the null audio driver) and writes a
picture of the virtual screen to DIR/screen.png every 5 seconds. When doravin ends, or on Ctrl+C,
every server is stopped by its process id. The exit code is doravin's.
"""
import argparse
import array
import base64
import concurrent.futures
import ctypes
import hashlib
import json
import math
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import wave
import zlib
from datetime import datetime, timezone

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SUPPORT = os.path.join(ROOT, "doravin", "src", "cloud", "tests", "support")
CATALOG = os.path.join(HERE, "catalog.json")
API = "/client/api/v4"
# Changing how the content is made changes this, and so makes the next run build it again.
CONTENT_FORMAT = "2"
SAMPLE_RATE = 44100
PEAK_VALUES = 1024
SCREEN = "1920x1080x24"
SCREEN_INTERVAL = 5.0
LAVAPIPE = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"


def say(line):
    print("demo: " + line, flush=True)


def fail(line):
    print("demo: error: " + line, file=sys.stderr, flush=True)
    sys.exit(1)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, check=False, **options)
    if result.returncode != 0:
        fail(f"{command[0]} failed ({result.returncode}): {result.stderr.strip() or result.stdout.strip()}")
    return result


def write_json(path, value):
    with open(path + ".new", "w", encoding="utf-8") as out:
        json.dump(value, out, indent=1)
    os.replace(path + ".new", path)


def md5(path):
    digest = hashlib.md5()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def unix_time(day):
    return int(datetime.strptime(day, "%Y-%m-%d").replace(tzinfo=timezone.utc).timestamp())


# ---------------------------------------------------------------------------------------------
# Content: made once per catalog, described by content/manifest.json.

def version_id(product, update=False):
    return product["id"] * 10 + (1 if update else 0)


def package_id(version):
    return 100000 + version


def make_sound(sound, path):
    """A stereo 16-bit WAV file of the sound, made by sox."""
    seconds = str(sound["seconds"])
    synth = ["synth", seconds, sound["tone"]]
    if "hz" in sound:
        synth.append(str(sound["hz"]))
    run(["sox", "-n", "-r", str(SAMPLE_RATE), "-b", "16", "-c", "2", path, *synth,
         "gain", "-6", "fade", "q", "0.005", seconds, "0.3"])


def peak_data(path):
    """The compact peak record of a 16-bit WAV file: per value and channel the greater
    magnitude of its frames shifted right by 7 bits, as base64 ("a8")."""
    with wave.open(path, "rb") as sound:
        channels, frames = sound.getnchannels(), sound.getnframes()
        samples = array.array("h", sound.readframes(frames))
    if sys.byteorder == "big":
        samples.byteswap()
    per_value = max(1, math.ceil(frames / PEAK_VALUES))
    values = bytearray()
    for first in range(0, frames, per_value):
        last = min(frames, first + per_value)
        for channel in range(channels):
            block = samples[first * channels + channel:last * channels:channels]
            magnitude = max(abs(min(block)), abs(max(block)))
            values.append(min(magnitude >> 7, 255))
    return {"chn": channels, "fpv": per_value, "a8": base64.b64encode(bytes(values)).decode("ascii")}


def picture(color, path):
    """An SVG picture: the colour with a few rising bars."""
    bars = "".join(f'<rect x="{24 + i * 22}" y="{216 - i * 37 % 90}" width="14" height="{i * 37 % 90 + 16}" rx="4" '
                   'fill="#ffffff" fill-opacity="0.35"/>' for i in range(10))
    with open(path, "w", encoding="utf-8") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
                  f'<rect width="256" height="256" fill="{color}"/>{bars}</svg>\n')


def build_package(product, version, released, sounds, content):
    """The version's package (a ZIP archive of a read-me and the sounds, plus the room noise of
    a large product), its listing and its sounds' assets with previews and peak data."""
    vid = version_id(product, version != product["version"])
    stage = os.path.join(content, "stage", str(vid))
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(os.path.join(stage, "Samples"))
    with open(os.path.join(stage, "Read Me.txt"), "w", encoding="utf-8") as readme:
        readme.write(f"{product['name']} {version} by {product['brand']}\n"
                     "A product of the doravin demo; its sounds were made by sox.\n")
    assets = []
    for index, sound in enumerate(sounds):
        wav = os.path.join(stage, "Samples", sound["name"])
        make_sound(sound, wav)
        asset_id = vid * 10 + index
        original_id, preview_id = 3 * asset_id, 3 * asset_id + 1
        preview = os.path.join(content, "www", "files", "previews", f"{preview_id}.opus")
        run(["opusenc", "--quiet", "--bitrate", "64", wav, preview])
        frames = (os.path.getsize(wav) - 44) // 4
        stem = os.path.splitext(sound["name"])[0]
        assets.append({
            "id": asset_id,
            "metadata": {"name": stem, "description": f"{sound['tone']} tone, {sound['seconds']} s",
                         "category": product["groupName"], "library": product["name"], "vendor": product["brand"]},
            "compactPeakData": peak_data(wav),
            "files": [
                {"id": original_id, "fileType": 0, "filename": sound["name"], "size": os.path.getsize(wav),
                 "checksum": md5(wav), "isOriginal": True, "isInCloudStorage": False,
                 "format": {"fileType": "audio/x-wav", "sampleRate": SAMPLE_RATE, "sampleType": 1, "bitDepth": 16,
                            "channelCount": 2, "frameCount": frames, "durationSeconds": frames / SAMPLE_RATE}},
                {"id": preview_id, "fileType": 0, "filename": stem + ".opus", "size": os.path.getsize(preview),
                 "checksum": md5(preview), "isOriginal": False, "isInCloudStorage": True},
            ]})
    if product.get("roomNoiseMegabytes"):
        os.makedirs(os.path.join(stage, "Extras"))
        seconds = product["roomNoiseMegabytes"] * 1000 * 1000 / (SAMPLE_RATE * 4)
        make_sound({"tone": "brownnoise", "seconds": round(seconds, 2)}, os.path.join(stage, "Extras", "Room Noise.wav"))
    listing, extracted = [], 0
    for folder, _, names in os.walk(stage):
        for name in sorted(names):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, stage).replace(os.sep, "/")
            listing.append({"path": relative, "type": "F", "size": os.path.getsize(path)})
            extracted += os.path.getsize(path)
    archive_name = f"{vid}.zip"
    archive = os.path.join(content, "www", "files", "packages", archive_name)
    # Samples are stored as they are, as sample libraries ship them.
    run(["zip", "-q", "-r", "-X", "-n", ".wav", archive, "."], cwd=stage)
    shutil.rmtree(stage)
    return {"versionId": vid, "version": version, "released": unix_time(released), "packageId": package_id(vid),
            "archive": archive_name, "archiveSize": os.path.getsize(archive), "archiveChecksum": md5(archive),
            "extractedSize": extracted, "files": listing, "assets": assets}


def build_content(folder, catalog, stamp):
    content = os.path.join(folder, "content")
    manifest_path = os.path.join(content, "manifest.json")
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as existing:
            manifest = json.load(existing)
        if manifest.get("stamp") == stamp:
            say(f"reusing the demo content in {content}")
            return manifest
    say(f"building the demo content in {content} (once: sounds, packages, previews, pictures)")
    started = time.monotonic()
    shutil.rmtree(content, ignore_errors=True)
    for sub in ("pictures", "packages", "previews"):
        os.makedirs(os.path.join(content, "www", "files", sub))
    groups = {group["id"]: group["name"] for group in catalog["groups"]}
    for store in catalog["stores"]:
        picture(store["color"], os.path.join(content, "www", "files", "pictures", f"store-{store['id']}.svg"))
    jobs = []
    for product in catalog["products"]:
        product = dict(product, groupName=groups[product["group"]])
        picture(product["color"], os.path.join(content, "www", "files", "pictures", f"{product['id']}.svg"))
        jobs.append((product, product["version"], product["released"], product["sounds"]))
        if product.get("update"):
            update = product["update"]
            jobs.append((product, update["version"], update["released"], update["sounds"]))
    # The tools run as processes of their own, so a few packages are made at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        built = list(pool.map(lambda job: build_package(*job, content), jobs))
    products = {}
    for (product, *_), version in zip(jobs, built):
        products.setdefault(str(product["id"]), []).append(version)
    manifest = {"stamp": stamp, "products": products}
    write_json(manifest_path, manifest)
    say(f"built the demo content in {time.monotonic() - started:.1f} s")
    return manifest


def make_certificates(folder):
    """The demo CA and a server certificate it signed for 127.0.0.1, made once."""
    tls = os.path.join(folder, "tls")
    names = {name: os.path.join(tls, name) for name in ("ca.pem", "ca.key", "server.pem", "server.key", "server.csr",
                                                        "server.ext")}
    if all(os.path.exists(names[name]) for name in ("ca.pem", "server.pem", "server.key")):
        return names
    os.makedirs(tls, exist_ok=True)
    os.chmod(tls, 0o700)
    with open(names["server.ext"], "w", encoding="utf-8") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run(["openssl", "req", "-x509", *curve, "-days", "3650", "-subj", "/CN=doravin demo CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
         "-keyout", names["ca.key"], "-out", names["ca.pem"]])
    run(["openssl", "req", *curve, "-subj", "/CN=127.0.0.1", "-keyout", names["server.key"], "-out", names["server.csr"]])
    run(["openssl", "x509", "-req", "-days", "825", "-in", names["server.csr"], "-CA", names["ca.pem"],
         "-CAkey", names["ca.key"], "-CAcreateserial", "-extfile", names["server.ext"], "-out", names["server.pem"]])
    return names


# ---------------------------------------------------------------------------------------------
# The cloud API stand-in's scenario.

def answer(body):
    return [{"status": 200, "contentType": "application/json", "json": body}]


def page(items):
    return {"items": items, "pageIndex": 0, "totalPages": 1, "totalCount": len(items),
            "hasPreviousPage": False, "hasNextPage": False}


def variant_record(product, version, files_origin):
    return {"id": product["id"], "name": "Standard",
            "thumbnails": {"small": f"{files_origin}/pictures/{product['id']}.svg",
                           "medium": f"{files_origin}/pictures/{product['id']}.svg"},
            "productDetails": {"id": product["id"] + 1000, "name": product["name"], "flat": False,
                               "brandName": product["brand"]},
            "productGroupIds": [product["group"]],
            "productVariantVersions": [{"id": version["versionId"], "version": version["version"],
                                        "releaseDateUnix": version["released"], "totalSize": version["archiveSize"],
                                        "totalFiles": len(version["files"]), "totalAssets": len(version["assets"]),
                                        "totalExtractedSize": version["extractedSize"], "hasAccess": True}]}


def scenario(catalog, manifest, nginx_origin, signin_origin):
    files_origin = nginx_origin + "/files"
    route = lambda method, path: f"{method} {API}{path}"  # noqa: E731
    account = catalog["account"]
    routes = {
        # The program's own version: no update of the program is offered.
        route("GET", "/clientdetails"): answer({"latestVersion": "2.0.2", "mandatoryUpdate": False, "downloadUrl": "",
                                                "changelogs": {}, "authBaseUrl": signin_origin}),
        route("GET", "/partners"): answer([
            {"id": store["id"], "displayName": store["name"], "authAlias": store["alias"],
             "iconThumbnailUrl": f"{files_origin}/pictures/store-{store['id']}.svg"} for store in catalog["stores"]]),
        # Both stores are connected to the demo account.
        route("POST", "/users"): answer({"authUserId": account["authUserId"], "partners": [
            {"partnerId": store["id"], "email": account["email"], "username": account["user"]}
            for store in catalog["stores"]]}),
        route("GET", "/users/connect"): answer({"state": "demo-connect"}),
        route("POST", "/telemetry"): answer({}),
        route("GET", "/productGroups"): answer([]),
        route("POST", "/productvariants/details"): answer(page([])),
        route("GET", "/packages"): answer(page([])),
        route("GET", "/assets"): answer(page([])),
    }
    for store in catalog["stores"]:
        groups = [{"id": group["id"], "name": group["name"], "sortWeight": index}
                  for index, group in enumerate(g for g in catalog["groups"] if g["store"] == store["id"])]
        routes[route("GET", "/productGroups")].append(
            {"when": {"query": {"partnerId": store["id"]}}, "answers": answer(groups)})
        # The store's catalog in order: the sign-in's sync with every product at its first
        # version, then every later sync with the updates (the last answer repeats). A sync asks
        # for the count (a page of size 0) first, then for the page.
        first, later = [], []
        for product in catalog["products"]:
            if product["store"] != store["id"]:
                continue
            versions = manifest["products"][str(product["id"])]
            first.append(variant_record(product, versions[0], files_origin))
            later.append(variant_record(product, versions[-1], files_origin))
        answers = [answer(page(first))[0], answer(page(later))[0]]
        routes[route("POST", "/productvariants/details")] += [
            {"when": {"body": {"partnerId": store["id"], "pageSize": 0}}, "answers": answers},
            {"when": {"body": {"partnerId": store["id"]}}, "answers": answers}]
    for versions in manifest["products"].values():
        for version in versions:
            package = f"/packages/{version['packageId']}"
            # The large product's package comes through the throttled location.
            location = "slow" if version.get("slow") else "files"
            routes[route("GET", "/packages")].append(
                {"when": {"query": {"productvariantversionid": version["versionId"]}},
                 "answers": answer(page([{"id": version["packageId"], "size": version["archiveSize"]}]))})
            routes[route("GET", package + "/files")] = answer(version["files"])
            routes[route("GET", package + "/download")] = answer(
                {"url": f"{nginx_origin}/{location}/packages/{version['archive']}", "size": version["archiveSize"],
                 "checksum": version["archiveChecksum"]})
            routes[route("GET", "/assets")].append(
                {"when": {"query": {"ProductVariantVersionId": version["versionId"]}},
                 "answers": answer(page(version["assets"]))})
            for asset in version["assets"]:
                preview = asset["files"][1]
                routes[route("GET", f"/files/{preview['id']}/download")] = answer(
                    {"url": f"{files_origin}/previews/{preview['id']}.opus", "size": preview["size"],
                     "checksum": preview["checksum"]})
    return {"routes": routes}


# ---------------------------------------------------------------------------------------------
# Processes.

LIBC = ctypes.CDLL(None, use_errno=True)


def end_with_parent():
    """Run in a child before exec: it gets SIGTERM when the launcher dies, even by SIGKILL."""
    LIBC.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Server:
    """A server process of the demo, in a session of its own (a Ctrl+C in the terminal reaches
    the launcher only, which stops it in order)."""

    def __init__(self, name, command, log_path, announces_port=False, wait=True, **options):
        """With announces_port the server's first line is "PORT <n>"; it is read at once, or by
        read_port when wait is False, so that the caller starts other servers meanwhile."""
        self.name = name
        self.log_path = log_path
        self.log = open(log_path, "ab")
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE if announces_port else self.log,
                                        stderr=self.log, start_new_session=True, preexec_fn=end_with_parent,
                                        **options)
        self.port = 0
        if announces_port and wait:
            self.read_port()

    def read_port(self):
        line = self.process.stdout.readline().decode("utf-8", "replace").split()
        if len(line) != 2 or line[0] != "PORT":
            self.stop()
            fail(f"{self.name} did not start; see {self.log_path}")
        self.port = int(line[1])

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process.stdout is not None:
            self.process.stdout.close()
        self.log.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def start_nginx(folder, tls, content, logs):
    """nginx with TLS and HTTP/2 on a free loopback port; "/slow/" serves the same files at
    1 MB/s. nginx cannot listen on port 0: a port free now is taken, and another tried when a
    different process took it first."""
    prefix = os.path.join(folder, "run", "nginx")
    os.makedirs(os.path.join(prefix, "temp"), exist_ok=True)
    www = os.path.join(content, "www")
    for _ in range(8):
        port = free_port()
        with open(os.path.join(prefix, "nginx.conf"), "w", encoding="utf-8") as conf:
            conf.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {prefix}/nginx.pid;
error_log {logs}/nginx-error.log;
events {{ worker_connections 256; }}
http {{
  access_log {logs}/nginx-access.log;
  client_body_temp_path {prefix}/temp/body;
  proxy_temp_path {prefix}/temp/proxy;
  fastcgi_temp_path {prefix}/temp/fastcgi;
  uwsgi_temp_path {prefix}/temp/uwsgi;
  scgi_temp_path {prefix}/temp/scgi;
  types {{ image/svg+xml svg; audio/ogg opus; application/zip zip; }}
  default_type application/octet-stream;
  sendfile on;
  server {{
    listen 127.0.0.1:{port} ssl http2;
    ssl_certificate {tls['server.pem']};
    ssl_certificate_key {tls['server.key']};
    root {www};
    location /files/ {{ }}
    location /slow/ {{ alias {www}/files/; limit_rate 1m; }}
  }}
}}
""")
        server = Server("nginx", ["nginx", "-p", prefix, "-e", os.path.join(logs, "nginx-error.log"),
                                  "-c", os.path.join(prefix, "nginx.conf")], os.path.join(logs, "nginx.log"))
        server.port = port
        deadline = time.monotonic() + 20
        while server.running() and time.monotonic() < deadline:
            if accepts(port):
                return server
            time.sleep(0.02)
        server.stop()
    fail(f"nginx did not start; see {logs}/nginx-error.log")
    return None


def start_xvfb(folder, logs):
    """Xvfb on a display number it picks, its screen kept in a file of the folder "xvfb". Returns
    the server, the screen file and the function that waits for the display number (the port)."""
    fbdir = os.path.join(folder, "run", "xvfb")
    os.makedirs(fbdir, exist_ok=True)
    reader, writer = os.pipe()
    server = Server("Xvfb", ["Xvfb", "-displayfd", str(writer), "-screen", "0", SCREEN, "-fbdir", fbdir,
                             "-nolisten", "tcp"], os.path.join(logs, "xvfb.log"), pass_fds=(writer,))
    os.close(writer)

    def read_display():
        with os.fdopen(reader, "rb") as announced:
            number = announced.readline().strip()
        if not number:
            server.stop()
            fail(f"Xvfb did not start; see {logs}/xvfb.log")
        server.port = int(number)

    return server, os.path.join(fbdir, "Xvfb_screen0"), read_display


def xwd_to_png(source, target):
    """Converts Xvfb's screen file (an XWD image, 32 bits a pixel) into a PNG file; False when
    the file has another layout."""
    with open(source, "rb") as data:
        header = data.read(100)
        if len(header) < 100:
            return False
        fields = struct.unpack(">25I", header)
        header_size, pixmap_format = fields[0], fields[2]
        width, height, byte_order = fields[4], fields[5], fields[7]
        bits, bytes_per_line = fields[11], fields[12]
        masks, colors = fields[14:17], fields[19]
        if pixmap_format != 2 or bits != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
            return False
        data.seek(header_size + 12 * colors)
        pixels = data.read(bytes_per_line * height)
    if len(pixels) < bytes_per_line * height:
        return False
    # Each pixel is 0x00RRGGBB, least significant byte first unless the byte order says otherwise.
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    rows = bytearray()
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[red::4], line[green::4], line[blue::4]
        rows += b"\0" + rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(rows), 3)) + chunk(b"IEND", b""))
    with open(target + ".new", "wb") as out:
        out.write(png)
    os.replace(target + ".new", target)
    return True


class ScreenPictures(threading.Thread):
    """Writes a picture of the virtual screen every few seconds until stopped."""

    def __init__(self, source, target):
        super().__init__(daemon=True)
        self.source, self.target = source, target
        self.stopped = threading.Event()

    def run(self):
        while not self.stopped.is_set():
            try:
                if not xwd_to_png(self.source, self.target):
                    say(f"cannot read the screen file {self.source}; no more pictures")
                    return
            except OSError:
                pass
            self.stopped.wait(SCREEN_INTERVAL)


# ---------------------------------------------------------------------------------------------

def demo_environment(folder, home, ca_file, cloud, signin):
    """doravin's environment: the user's, with its own home and XDG folders, the demo CA, the
    two endpoints and the demo's opener first on PATH."""
    environment = dict(os.environ)
    for name in list(environment):
        # The user's own folders (documents and the like) are not the demo's.
        if name.startswith("XDG_") and name.endswith("_DIR"):
            del environment[name]
    environment.pop("LOCALAPPDATA", None)
    runtime = os.path.join(folder, "run", "xdg")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)
    environment.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": runtime,
        "SSL_CERT_FILE": ca_file,
        "DORAVIN_CLOUD_API_ENDPOINT": f"https://127.0.0.1:{cloud.port}",
        "DORAVIN_SIGNIN_ENDPOINT": f"https://127.0.0.1:{signin.port}",
        "PATH": os.path.join(folder, "bin") + os.pathsep + os.environ.get("PATH", ""),
    })
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        os.makedirs(environment[name], exist_ok=True)
    # The documents folder a desktop home has: the program's default download location.
    os.makedirs(os.path.join(home, "Documents"), exist_ok=True)
    return environment


def install_opener(folder, home, tls, signin, logs):
    """The demo's xdg-open in DIR/bin with its settings in DIR/opener.json."""
    os.makedirs(os.path.join(folder, "bin"), exist_ok=True)
    opener = os.path.join(folder, "bin", "xdg-open")
    shutil.copyfile(os.path.join(HERE, "xdg-open"), opener)
    os.chmod(opener, 0o755)
    user_environment = {name: os.environ.get(name) for name in (
        "HOME", "PATH", "SSL_CERT_FILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")}
    write_json(os.path.join(folder, "opener.json"), {
        "signIn": f"https://127.0.0.1:{signin.port}/realms/Brenthaval/protocol/openid-connect/auth?",
        "ca": tls["ca.pem"],
        "browser": os.path.join(SUPPORT, "browser.py"),
        "user": "demo",
        "desktopEntry": os.path.join(home, ".local", "share", "applications", "brenthaval-doravin.desktop"),
        "realOpener": shutil.which("xdg-open") or "",
        "userEnvironment": user_environment,
        "log": os.path.join(logs, "opener.log"),
    })


def main():
    parser = argparse.ArgumentParser(description="Runs doravin against stand-in servers on this machine.")
    parser.add_argument("--program", required=True, help="the doravin executable")
    parser.add_argument("--folder", required=True, help="the demo folder (build/demo)")
    parser.add_argument("--modules", required=True, help="the node_modules folder of the sign-in server")
    parser.add_argument("arguments", nargs="*", help="arguments for doravin (after --)")
    options = parser.parse_args()

    program = os.path.abspath(options.program)
    folder = os.path.abspath(options.folder)
    if not os.access(program, os.X_OK):
        fail(f"no program at {program}")
    for tool in ("sox", "zip", "opusenc", "openssl", "nginx", "node"):
        if shutil.which(tool) is None and not os.path.exists(f"/usr/sbin/{tool}"):
            fail(f"{tool} is missing; bash tools/setup.sh installs it")
    os.environ["PATH"] = os.environ.get("PATH", "") + os.pathsep + "/usr/sbin"
    os.makedirs(folder, exist_ok=True)
    logs = os.path.join(folder, "logs")
    shutil.rmtree(logs, ignore_errors=True)
    shutil.rmtree(os.path.join(folder, "run"), ignore_errors=True)
    os.makedirs(logs)
    os.makedirs(os.path.join(folder, "run"))
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)

    with open(CATALOG, "rb") as source:
        catalog_bytes = source.read()
    catalog = json.loads(catalog_bytes)
    stamp = CONTENT_FORMAT + ":" + hashlib.sha256(catalog_bytes).hexdigest()
    manifest = build_content(folder, catalog, stamp)
    for product in catalog["products"]:
        for version in manifest["products"][str(product["id"])]:
            version["slow"] = bool(product.get("slow"))
    tls = make_certificates(folder)

    servers = []
    stopping = {"signal": None}

    def stop_servers():
        for server in reversed(servers):
            server.stop()
        servers.clear()

    def interrupted(number, _frame):
        stopping["signal"] = number

    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    try:
        # The servers slowest to start (Node.js, Xvfb) start first, and are waited for once the
        # others are up.
        signin = Server("sign-in", ["node", os.path.join(SUPPORT, "signin-server", "server.mjs"),
                                    "--modules", options.modules, "--cert", tls["server.pem"],
                                    "--key", tls["server.key"], "--log", os.path.join(logs, "signin.jsonl")],
                        os.path.join(logs, "signin.log"), announces_port=True, wait=False)
        servers.append(signin)
        xvfb = None
        if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
            xvfb, screen_file, read_display = start_xvfb(folder, logs)
            servers.insert(0, xvfb)
        nginx = start_nginx(folder, tls, os.path.join(folder, "content"), logs)
        servers.append(nginx)
        signin.read_port()
        scenario_path = os.path.join(folder, "run", "scenario.json")
        write_json(scenario_path, scenario(catalog, manifest, f"https://127.0.0.1:{nginx.port}",
                                           f"https://127.0.0.1:{signin.port}"))
        os.makedirs(os.path.join(folder, "run", "control"))
        cloud = Server("cloud API", [sys.executable, os.path.join(SUPPORT, "fake_cloud_api.py"),
                                     "--cert", tls["server.pem"], "--key", tls["server.key"],
                                     "--scenario", scenario_path, "--log", os.path.join(logs, "cloud-requests.jsonl"),
                                     "--control", os.path.join(folder, "run", "control")],
                       os.path.join(logs, "cloud.log"), announces_port=True)
        servers.append(cloud)
        install_opener(folder, home, tls, signin, logs)
        environment = demo_environment(folder, home, tls["ca.pem"], cloud, signin)

        pictures = None
        if xvfb is not None:
            read_display()
            environment["DISPLAY"] = f":{xvfb.port}"
            # A hardware driver cannot present to Xvfb: the software Vulkan driver (lavapipe) does.
            environment["VK_ICD_FILENAMES"] = LAVAPIPE
            environment["DORAVIN_AUDIO_DRIVER"] = "null"
            pictures = ScreenPictures(screen_file, os.path.join(folder, "screen.png"))

        slow = [p["name"] for p in catalog["products"] if p.get("slow")]
        updated = [(p["name"], p["update"]["version"]) for p in catalog["products"] if p.get("update")]
        say("this is the doravin demo: stand-in servers on this machine play the service "
            f"({len(catalog['products'])} products in {len(catalog['stores'])} stores).")
        say(f"its files are in {folder} (the program's home: {home}; logs: {logs}); rm -rf it to start afresh.")
        say(f"\"Sign in\" signs in automatically as \"{catalog['account']['user']}\".")
        for name, version in updated:
            say(f"\"{name}\" gets version {version}: install it, then press the refresh button to meet the update.")
        for name in slow:
            say(f"\"{name}\" downloads slowly, so that you can watch, pause and resume it.")
        say("to use a real service instead: DORAVIN_CLOUD_API_ENDPOINT=https://... "
            "DORAVIN_SIGNIN_ENDPOINT=https://... bash tools/run.sh")
        say(f"servers: files https://127.0.0.1:{nginx.port} (pid {nginx.pid}), cloud API "
            f"https://127.0.0.1:{cloud.port} (pid {cloud.pid}), sign-in https://127.0.0.1:{signin.port} "
            f"(pid {signin.pid})")
        if xvfb is not None:
            say(f"no display: doravin runs under Xvfb :{xvfb.port} (pid {xvfb.pid}); a picture of its screen is "
                f"written to {os.path.join(folder, 'screen.png')} every {SCREEN_INTERVAL:.0f} s.")
        say("Ctrl+C stops everything.")

        if stopping["signal"] is not None:
            return 128 + stopping["signal"]
        doravin = subprocess.Popen([program, *options.arguments], env=environment, start_new_session=True,
                                   preexec_fn=end_with_parent)
        say(f"doravin runs (pid {doravin.pid})")
        if pictures is not None:
            pictures.start()
        forwarded = 0
        while True:
            try:
                code = doravin.wait(timeout=0.2)
                break
            except subprocess.TimeoutExpired:
                pass
            if stopping["signal"] is not None and forwarded == 0:
                # The program ends as a desktop asks it to: it saves its data on the way out.
                doravin.send_signal(signal.SIGTERM)
                forwarded = 1
        if pictures is not None:
            pictures.stopped.set()
            pictures.join()
            xwd_to_png(pictures.source, pictures.target)
        say(f"doravin ended with exit code {code}")
        return code if code >= 0 else 128 - code
    finally:
        stop_servers()
        say("stopped the servers")


if __name__ == "__main__":
    sys.exit(main())
