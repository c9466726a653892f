#!/usr/bin/python3
"""Draws the whole skin of Keltrane and LumoUI from code: run it with Debian's python3 and pycairo.

    /usr/bin/python3 scripts/skin/generate.py            # writes into the repository
    /usr/bin/python3 scripts/skin/generate.py --out DIR  # writes the same tree under DIR

It reads scripts/skin/manifest.json (every requested image with its frames and size) and
data/layouts/*.xml (one keyboard picture per layout, drawn from the layout's key rectangles),
and writes data/skins/theme1/, data/icons/ and docs/skin_contact_sheet.png.
The output is the same bytes on every run. Files in the generated folders that the run did not
write are removed, so the folders hold exactly the generated set. Exit status: 0 on success,
1 when an image or a layout could not be made (the reason is printed).
"""

import sys
sys.dont_write_bytecode = True  # keep the source folder free of caches

import argparse
import glob
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cairo  # noqa: E402  (after the path set-up above, like the modules below)

import appicon  # noqa: E402
import contact  # noqa: E402
import gif  # noqa: E402
import ico  # noqa: E402
import images  # noqa: E402
import keyboard  # noqa: E402
import preview  # noqa: E402
from paint import paint_strip  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
MANIFEST = os.path.join(HERE, "manifest.json")
SHEET = "docs/skin_contact_sheet.png"
DESKTOP_FILE = "keltrane.desktop"

DESKTOP_ENTRY = """[Desktop Entry]
Type=Application
Name=Keltrane
Comment=Configure keys, macros and lighting of your gaming keyboard
Exec=keltrane
Icon=keltrane
Terminal=false
Categories=Settings;HardwareSettings;
StartupNotify=true
StartupWMClass=Keltrane
"""


class GenerateError(Exception):
    pass


def load_manifest(path=MANIFEST):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def expected_size(entry):
    fw, fh = entry["frame_size"]
    if entry.get("stack") == "vertical":
        return fw, fh * entry["frames"]
    return fw * entry["frames"], fh


def _write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def _write_png(path, surf):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf.write_to_png(path)


def _check_size(entry, surf):
    want = expected_size(entry)
    got = (surf.get_width(), surf.get_height())
    if got != want:
        raise GenerateError(f"{entry['name']}: drawn {got[0]} x {got[1]}, manifest says {want[0]} x {want[1]}")


def generate(out_root, layouts_dir, log=print):
    """Writes everything under out_root; returns the list of written paths (relative)."""
    manifest = load_manifest()
    roots = manifest["roots"]
    table = images.build_table()
    written = []
    sheet_entries = []
    skin_surfaces = {}
    kinds = manifest["state_kinds"]
    palette = appicon.loading_palette()
    masks = appicon.loading_masks()

    for entry in manifest["images"]:
        name = entry["name"]
        rel = roots[entry["root"]] + "/" + name
        path = os.path.join(out_root, rel)
        states = kinds.get(entry["states"], [])
        if name.endswith(".gif"):
            size = appicon.LOADING_SIZE
            if [size, size] != entry["frame_size"] or entry.get("animation_frames") != len(masks):
                raise GenerateError(f"{name}: the animation does not match the manifest")
            data = gif.encode(size, size, palette, [appicon.mask_indices(m) for m in masks], 5)
            _write(path, data)
            shown = [appicon.mask_to_rgb(m, palette) for m in masks]
            sheet_entries.append(contact.Entry(name, paint_strip(shown), 1,
                                               note=f"(animated GIF: its {len(masks)} frames shown side by side)"))
        elif name.endswith(".ico"):
            sizes = entry["ico_sizes"]
            data = ico.encode([appicon.program_icon(s) for s in sizes])
            _write(path, data)
        elif entry["root"] == "icons":
            surf = appicon.program_icon(entry["frame_size"][0])
            _check_size(entry, surf)
            _write_png(path, surf)
            sheet_entries.append(contact.Entry("icons/" + name, surf, 1))
        else:
            if name not in table:
                raise GenerateError(f"{name}: the manifest lists it but nothing draws it")
            surf = table[name]()
            _check_size(entry, surf)
            _write_png(path, surf)
            skin_surfaces[name] = surf
            label = name if entry["root"] == "skin" else entry["root"] + "/" + name
            sheet_entries.append(contact.Entry(label, surf, entry["frames"],
                                               vertical=entry.get("stack") == "vertical", states=states))
        written.append(rel)

    listed = {e["name"] for e in manifest["images"]}
    for name in table:
        if name not in listed:
            raise GenerateError(f"{name}: drawn but missing from the manifest")

    desktop_rel = roots["icons"] + "/" + DESKTOP_FILE
    _write(os.path.join(out_root, desktop_rel), DESKTOP_ENTRY.encode("utf-8"))
    written.append(desktop_rel)

    # Keyboard pictures, one per layout file.
    pictures = {}
    failures = []
    first_layout = None
    for layout_path in sorted(glob.glob(os.path.join(layouts_dir, "*.xml"))):
        try:
            layout = keyboard.read_layout(layout_path)
        except keyboard.LayoutError as err:
            failures.append(str(err))
            continue
        image = layout["image"]
        if image in pictures and pictures[image] != (layout["width"], layout["height"]):
            failures.append(f"{layout_path}: picture {image} is also used by another layout with another size")
            continue
        pictures[image] = (layout["width"], layout["height"])
        for key in keyboard.outside_keys(layout):
            log(f"warning: {layout_path}: key {key['name']!r} ({key['code']}) rect {key['rect']} "
                f"leaves the {layout['width']} x {layout['height']} picture")
        for key in layout["keys"]:
            if key["icon"] and key["icon"] not in skin_surfaces:
                log(f"warning: {layout_path}: key {key['name']!r} names icon {key['icon']!r}, "
                    "which the skin does not have")
        surf = keyboard.draw_picture(layout, skin_surfaces)
        skin_surfaces[image] = surf
        if first_layout is None:
            first_layout = layout
        rel = roots["skin"] + "/" + image
        _write_png(os.path.join(out_root, rel), surf)
        written.append(rel)
        sheet_entries.append(contact.Entry(image, surf, 1,
                                           note=f"from {os.path.basename(layout_path)}, {len(layout['keys'])} keys"))

    mock = [contact.Entry("preview: custom-key page", preview.custom_key_page(skin_surfaces, first_layout), 1,
                          note="(mock-up from the images below; sample texts)"),
            contact.Entry("preview: light page settings", preview.light_panel(skin_surfaces), 1,
                          note="(mock-up)"),
            contact.Entry("preview: message box and close-behaviour dialog", preview.dialogs(skin_surfaces), 1,
                          note="(mock-up)")]
    sheet = contact.render(f"Keltrane skin theme1: {len(manifest['images'])} listed images, "
                           f"{len(pictures)} keyboard pictures", mock + sheet_entries)
    _write_png(os.path.join(out_root, SHEET), sheet)
    written.append(SHEET)

    _remove_stale(out_root, list(roots.values()), written, log)
    if failures:
        raise GenerateError("\n".join(failures))
    return written


def _remove_stale(out_root, folders, written, log):
    keep = set(written)
    for folder in folders:
        base = os.path.join(out_root, folder)
        for dirpath, dirnames, filenames in os.walk(base, topdown=False):
            for filename in filenames:
                rel = os.path.relpath(os.path.join(dirpath, filename), out_root).replace(os.sep, "/")
                if rel not in keep:
                    os.remove(os.path.join(dirpath, filename))
                    log(f"removed stale {rel}")
            if dirpath != base and not os.listdir(dirpath):
                os.rmdir(dirpath)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=REPO, help="root to write the tree under (default: the repository)")
    parser.add_argument("--layouts", default=os.path.join(REPO, "data", "layouts"),
                        help="folder of the layout files (default: data/layouts of the repository)")
    parser.add_argument("--quiet", action="store_true", help="print only warnings and errors")
    args = parser.parse_args(argv)
    log = print
    try:
        written = generate(os.path.abspath(args.out), args.layouts, log)
    except GenerateError as err:
        print(f"error: {err}", file=sys.stderr)
        return 1
    if not args.quiet:
        print(f"wrote {len(written)} files under {os.path.abspath(args.out)} (cairo {cairo.cairo_version_string()})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
