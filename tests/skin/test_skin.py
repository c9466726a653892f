#!/usr/bin/python3
"""Checks the skin: every requested image exists in its listed shape, keyboard pictures match
their layouts, the GIF and icon encoders produce files other decoders read back, and the
generator reproduces the committed files byte for byte.

Run with Debian's python3 (pycairo): test_skin.py [TestClass ...]. Exit status 77 = skipped.
"""

import sys
sys.dont_write_bytecode = True  # importing the generator must not leave caches in the tree

import filecmp
import glob
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("KELTRANE_SOURCE_DIR") or os.path.dirname(os.path.dirname(
    os.path.dirname(os.path.abspath(__file__))))
GENERATOR_DIR = os.path.join(SOURCE, "scripts", "skin")
GENERATOR = os.path.join(GENERATOR_DIR, "generate.py")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
CONVERT = "/usr/bin/convert"   # ImageMagick, an independent decoder for GIF and ICO files

try:
    import cairo  # noqa: F401  (only its presence is checked here)
except ImportError:
    print("skipped: pycairo is not available to", sys.executable)
    sys.exit(77)

sys.path.insert(0, GENERATOR_DIR)
import appicon  # noqa: E402
import generate  # noqa: E402
import gif  # noqa: E402
import keyboard  # noqa: E402

MANIFEST = generate.load_manifest()
ROOTS = MANIFEST["roots"]

# Image names exactly as the program and the toolkit write them (one '/' each). Each must be in
# the manifest once its separators are normalised (layout files may write them other ways).
REQUESTED_NAMES = [
    "main_bkg.png", "pic_caption.png", "main_sysbtn_close.png", "main_sysbtn_min.png",
    "main_sysbtn_website.png", "icon/tab_home.png", "icon/tab_customkey.png",
    "icon/tab_macro.png", "icon/tab_light.png", "icon/tab_config.png", "img_device_state.png",
    "imgbtn_add.png", "imgbtn_del.png", "imgbtn_edit.png", "imgbtn_import.png",
    "imgbtn_export.png", "img_edit.png", "icon/icon_circle.png", "img_customkey.png",
    "img_combobox.png", "btn_checkbox.png", "btn_radiobox.png", "btn_openfile.png",
    "btn_apply.png", "btn_record_time.png", "btn_record_up.png", "btn_record_down.png",
    "btn_record_del.png", "img_slider_back.png", "img_thumb.png", "btn_direction_left.png",
    "btn_direction_right.png", "btn_direction_top.png", "btn_direction_bottom.png",
    "btn_colorful.png", "img_circlepalette.png", "bk_prompt.png", "loading.gif",
    "img_tip_bk.png", "icon/icon_pc.png", "icon/icon_cal.png", "icon/icon_email.png",
    "icon/icon_multimedia.png", "icon/icon_playpause.png", "icon/icon_stop.png",
    "icon/icon_pre.png", "icon/icon_next.png", "icon/icon_vol_down.png",
    "icon/icon_vol_up.png", "icon/icon_vol_mute.png", "icon/icon_home.png",
    "icon/icon_web_refresh.png", "icon/icon_web_stop.png", "icon/icon_web_backward.png",
    "icon/icon_web_foreward.png", "icon/icon_favorites.png", "icon/icon_web_search.png",
    "img_palette_thumb.png", "img_scroll_v.png", "img_scroll_h.png", "img_tip_arrow_left.png",
    "img_tip_arrow_right.png", "img_tip_arrow_top.png", "img_spin_up.png", "img_spin_down.png",
    "img_sys_close.png", "logo\\logo_loading.png", "loading\\loading.gif",
]

# Sizes the program's layout fixes (frames, frame width, frame height).
DESIGN_SHAPES = {
    "main_bkg.png": (1, 1280, 720), "pic_caption.png": (1, 1278, 49),
    "main_sysbtn_close.png": (4, 30, 30), "main_sysbtn_min.png": (4, 30, 30),
    "main_sysbtn_website.png": (4, 30, 30), "img_device_state.png": (2, 372, 38),
    "imgbtn_add.png": (4, 30, 30), "imgbtn_del.png": (4, 30, 30), "imgbtn_edit.png": (4, 30, 30),
    "imgbtn_import.png": (4, 30, 30), "imgbtn_export.png": (4, 30, 30),
    "icon/icon_circle.png": (2, None, None), "img_edit.png": (4, None, None),
    "img_customkey.png": (4, None, 28), "img_combobox.png": (4, None, None),
    "btn_checkbox.png": (8, None, None), "btn_radiobox.png": (8, None, None),
    "btn_openfile.png": (4, 20, 20), "btn_apply.png": (4, None, None),
    "btn_direction_left.png": (8, 30, 30), "btn_direction_top.png": (8, 30, 30),
    "btn_colorful.png": (4, 30, 30), "img_circlepalette.png": (1, 150, 150),
    "bk_prompt.png": (1, 380, 200), "loading.gif": (1, 100, 100), "img_tip_bk.png": (1, 190, 100),
    "icon/icon_pc.png": (1, 20, 20), "img_thumb.png": (4, 36, 36),
}


def normalise(name):
    return keyboard.normalise_name(name)


def image_size(path):
    """(width, height) of a PNG, a GIF or (largest image of) an ICO, read from its header."""
    with open(path, "rb") as f:
        head = f.read(64)
    if head[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", head[16:24])
    if head[:6] in (b"GIF87a", b"GIF89a"):
        return struct.unpack("<HH", head[6:10])
    if head[:4] == b"\x00\x00\x01\x00":
        return max((s, s) for s in ico_sizes(path))
    raise AssertionError(f"{path}: not a PNG, GIF or ICO file")


def ico_sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    assert reserved == 0 and kind == 1, f"{path}: not an icon file"
    sizes = []
    for i in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w = w or 256
        h = h or 256
        assert offset + length <= len(data), f"{path}: image {i} runs past the end of the file"
        payload = data[offset:offset + length]
        if payload[:8] == b"\x89PNG\r\n\x1a\n":
            assert struct.unpack(">II", payload[16:24]) == (w, h), f"{path}: PNG image {i} size"
        else:
            hdr = struct.unpack("<IiiHH", payload[:16])
            assert hdr == (40, w, 2 * h, 1, 32), f"{path}: bitmap image {i} header {hdr}"
            mask_stride = ((w + 31) // 32) * 4
            assert length == 40 + w * h * 4 + mask_stride * h, f"{path}: bitmap image {i} length"
        sizes.append(w)
    return sizes


def run_generator(out, layouts=None):
    args = [sys.executable, GENERATOR, "--out", out, "--quiet"]
    if layouts:
        args += ["--layouts", layouts]
    return subprocess.run(args, capture_output=True, text=True)


class ManifestTest(unittest.TestCase):
    def test_entries_are_well_formed_and_unique(self):
        seen = set()
        for entry in MANIFEST["images"]:
            name = entry["name"]
            with self.subTest(name=name):
                self.assertEqual(name, normalise(name), "names are stored with single '/' separators")
                self.assertIn(entry["root"], ROOTS)
                self.assertNotIn((entry["root"], name), seen, "listed twice")
                seen.add((entry["root"], name))
                self.assertGreaterEqual(entry["frames"], 1)
                states = MANIFEST["state_kinds"][entry["states"]]
                if entry["frames"] > 1:
                    self.assertEqual(len(states), entry["frames"], "one state name per frame")
                self.assertIn(entry["size_from"], ("design", "skin"))

    def test_every_requested_name_is_listed(self):
        listed = {e["name"] for e in MANIFEST["images"] if e["root"] == "skin"}
        for name in REQUESTED_NAMES:
            with self.subTest(name=name):
                self.assertIn(normalise(name), listed)

    def test_names_in_program_and_toolkit_sources_are_listed(self):
        # Image names written as string literals in the code must be skin images (or keyboard
        # pictures, which come from the layouts), or the end of a program icon's name (the code
        # composes the size folder).
        listed = {e["name"] for e in MANIFEST["images"] if e["root"] == "skin"}
        icons = [e["name"] for e in MANIFEST["images"] if e["root"] == "icons"]
        literal = re.compile(r'"([^"\n%]+\.(?:png|gif))"')
        for folder in ("ui", "toolkit", "app"):
            for path in glob.glob(os.path.join(SOURCE, folder, "**", "*.[ch]*"), recursive=True):
                # The toolkit's demo draws its own fixture skin; it is not part of the program.
                if os.sep + "demo" + os.sep in path:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for name in literal.findall(f.read()):
                        with self.subTest(source=os.path.relpath(path, SOURCE), name=name):
                            name = normalise(name)
                            self.assertTrue(name in listed or name.startswith("keyboard/")
                                            or any(icon.endswith("/" + name) for icon in icons),
                                            f"{name} is requested by the code but not in the manifest")

    def test_every_listed_image_exists_in_its_shape(self):
        for entry in MANIFEST["images"]:
            path = os.path.join(SOURCE, ROOTS[entry["root"]], entry["name"])
            with self.subTest(name=entry["name"]):
                self.assertTrue(os.path.isfile(path), f"{path} is missing")
                width, height = image_size(path)
                frames = entry["frames"]
                along = height if entry.get("stack") == "vertical" else width
                self.assertEqual(along % frames, 0, f"{width} x {height} does not divide into {frames} frames")
                self.assertEqual((width, height), generate.expected_size(entry))

    def test_sizes_fixed_by_the_program_are_met(self):
        by_name = {e["name"]: e for e in MANIFEST["images"] if e["root"] == "skin"}
        for name, (frames, fw, fh) in DESIGN_SHAPES.items():
            with self.subTest(name=name):
                entry = by_name[name]
                width, height = image_size(os.path.join(SOURCE, ROOTS["skin"], name))
                self.assertEqual(entry["frames"], frames)
                if fw is not None:
                    self.assertEqual(width, fw * frames)
                if fh is not None:
                    self.assertEqual(height, fh)

    def test_program_icon_holds_every_size(self):
        entry = next(e for e in MANIFEST["images"] if e["name"].endswith(".ico"))
        path = os.path.join(SOURCE, ROOTS["icons"], entry["name"])
        self.assertEqual(ico_sizes(path), entry["ico_sizes"])
        if os.access(CONVERT, os.X_OK):
            # ImageMagick reads every image of it as a square of its size.
            out = subprocess.run([CONVERT, path, "-format", "%w %h\n", "info:"], capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertEqual(out.stdout.split(), [str(s) for s in entry["ico_sizes"] for _ in (0, 1)])


class GifTest(unittest.TestCase):
    def decode(self, path, width, height):
        if not os.access(CONVERT, os.X_OK):
            self.skipTest("ImageMagick's convert is not installed")
        out = subprocess.run([CONVERT, path, "-coalesce", "rgb:-"], capture_output=True)
        self.assertEqual(out.returncode, 0, out.stderr)
        size = width * height * 3
        self.assertEqual(len(out.stdout) % size, 0)
        return [out.stdout[i:i + size] for i in range(0, len(out.stdout), size)]

    def assert_frames_equal(self, decoded, palette, frames):
        self.assertEqual(len(decoded), len(frames))
        for n, (rgb, indices) in enumerate(zip(decoded, frames)):
            want = b"".join(bytes(palette[i]) for i in indices)
            self.assertTrue(rgb == want, f"frame {n} decodes to other colours")

    def test_loading_animation_decodes_to_its_frames(self):
        palette = appicon.loading_palette()
        frames = [appicon.mask_indices(m) for m in appicon.loading_masks()]
        path = os.path.join(SOURCE, ROOTS["skin"], "loading.gif")
        self.assert_frames_equal(self.decode(path, 100, 100), palette, frames)

    def test_encoder_round_trips_noise_and_flat_frames(self):
        # Noise fills the code table several times (table resets); a flat frame gives long runs;
        # a 3-colour palette uses the smallest code size.
        seed = 12345
        noise = bytearray()
        for _ in range(160 * 120):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise.append((seed >> 16) % 200)
        cases = [
            ("noise", 160, 120, [(i, 255 - i, (i * 7) & 0xFF) for i in range(200)], [bytes(noise)]),
            ("flat", 64, 32, [(10, 20, 30), (200, 0, 0)], [bytes(64 * 32), bytes([1]) * (64 * 32)]),
            ("three", 5, 3, [(0, 0, 0), (255, 255, 255), (9, 13, 19)], [bytes([0, 1, 2] * 5)]),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            for name, w, h, palette, frames in cases:
                with self.subTest(case=name):
                    path = os.path.join(tmp, name + ".gif")
                    with open(path, "wb") as f:
                        f.write(gif.encode(w, h, palette, frames, 5))
                    self.assert_frames_equal(self.decode(path, w, h), palette, frames)

    def test_encoder_rejects_bad_input(self):
        for args in [(2, 2, [], [bytes(4)]), (2, 2, [(0, 0, 0)], []),
                     (2, 2, [(0, 0, 0)], [bytes(3)]), (2, 2, [(0, 0, 0)], [bytes([1, 0, 0, 0])])]:
            with self.subTest(args=args[2:]):
                with self.assertRaises(ValueError):
                    gif.encode(*args, 5)


class KeyboardPictureTest(unittest.TestCase):
    def test_shipped_layouts_have_matching_pictures(self):
        layouts = sorted(glob.glob(os.path.join(SOURCE, "data", "layouts", "*.xml")))
        skin = {e["name"] for e in MANIFEST["images"] if e["root"] == "skin"}
        for path in layouts:
            with self.subTest(layout=os.path.basename(path)):
                layout = keyboard.read_layout(path)
                picture = os.path.join(SOURCE, ROOTS["skin"], layout["image"])
                self.assertTrue(os.path.isfile(picture), f"{layout['image']} is missing")
                self.assertEqual(image_size(picture), (layout["width"], layout["height"]))
                self.assertEqual(keyboard.outside_keys(layout), [], "keys outside the picture")
                for key in layout["keys"]:
                    if key["icon"]:
                        self.assertIn(key["icon"], skin, f"key {key['name']} names a missing icon")

    def test_keys_are_drawn_where_their_rectangles_are(self):
        layout = keyboard.read_layout(os.path.join(FIXTURES, "good", "tiny.xml"))
        icons = {"icon/icon_vol_up.png": appicon.program_icon(20)}
        surf = keyboard.draw_picture(layout, icons)
        self.assertEqual((surf.get_width(), surf.get_height()), (200, 80))
        data, stride = bytes(surf.get_data()), surf.get_stride()

        def brightness(x, y):
            px = int.from_bytes(data[y * stride + x * 4:y * stride + x * 4 + 4], sys.byteorder)
            return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF)

        well = brightness(55, 30)          # between the first and the second key
        for key in layout["keys"]:
            x, y, w, h = key["rect"]
            with self.subTest(key=key["name"] or key["icon"]):
                self.assertGreater(brightness(x + 4, y + h // 2), well + 60, "keycap missing at its rectangle")
                # Legend or icon: some pixel on the key's face is much brighter than the cap.
                face = max(brightness(px, py) for px in range(x + 4, x + w - 4) for py in range(y + 4, y + h - 4))
                self.assertGreater(face, brightness(x + 4, y + h // 2) + 150)

    def test_layout_fields_read_like_the_program_reads_them(self):
        cases = [("10#20#30#40", (10, 20, 30, 40)), ("10#20", (10, 20, 0, 0)), ("", (0, 0, 0, 0)),
                 (" 7#x#5#9 ", (7, 0, 5, 9))]
        for text, want in cases:
            with self.subTest(rect=text):
                self.assertEqual(keyboard.parse_rect(text), want)
        names = [("icon//icon_pc.png", "icon/icon_pc.png"), ("icon\\tab_home.png", "icon/tab_home.png"),
                 ("k7pro.png", "k7pro.png")]
        for text, want in names:
            with self.subTest(name=text):
                self.assertEqual(normalise(text), want)

    def test_broken_layouts_are_reported_not_drawn(self):
        for path in sorted(glob.glob(os.path.join(FIXTURES, "broken", "*.xml"))):
            with self.subTest(layout=os.path.basename(path)):
                with self.assertRaises(keyboard.LayoutError) as err:
                    keyboard.read_layout(path)
                self.assertIn(os.path.basename(path), str(err.exception))
        with tempfile.TemporaryDirectory() as tmp:
            layouts = os.path.join(tmp, "layouts")
            shutil.copytree(os.path.join(FIXTURES, "broken"), layouts)
            shutil.copy(os.path.join(FIXTURES, "good", "tiny.xml"), layouts)
            result = run_generator(os.path.join(tmp, "out"), layouts)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            for name in ("truncated.xml", "no_keyboard.xml", "no_size.xml", "wrong_root.xml", "outside.xml"):
                self.assertIn(name, result.stderr)
            # The readable layout still gets its picture, and nothing lands outside the output.
            picture = os.path.join(tmp, "out", ROOTS["skin"], "keyboard", "tiny.png")
            self.assertEqual(image_size(picture), (200, 80))
            self.assertEqual(glob.glob(os.path.join(tmp, "**", "escape.png"), recursive=True), [])


class ReproductionTest(unittest.TestCase):
    GENERATED = list(ROOTS.values())

    @staticmethod
    def tree(root, folders):
        files = {}
        for folder in folders:
            for dirpath, _, filenames in os.walk(os.path.join(root, folder)):
                for filename in filenames:
                    path = os.path.join(dirpath, filename)
                    files[os.path.relpath(path, root).replace(os.sep, "/")] = path
        return files

    def test_generator_reproduces_the_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = run_generator(tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            made = self.tree(tmp, self.GENERATED)
            made[generate.SHEET] = os.path.join(tmp, generate.SHEET)
            committed = self.tree(SOURCE, self.GENERATED)
            committed[generate.SHEET] = os.path.join(SOURCE, generate.SHEET)
            self.assertEqual(sorted(set(made) - set(committed)), [], "generated but not committed")
            self.assertEqual(sorted(set(committed) - set(made)), [], "committed but no longer generated")
            differ = [rel for rel in sorted(made) if not filecmp.cmp(made[rel], committed[rel], shallow=False)]
            self.assertEqual(differ, [], "files differ from the generator's output; run "
                             "/usr/bin/python3 scripts/skin/generate.py and commit (a different cairo or "
                             "font version also changes pixels)")


if __name__ == "__main__":
    unittest.main()
