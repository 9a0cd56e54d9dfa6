"""Writes a ZIP of files as they are (no compression), named by their paths
below a folder: storezip.py OUT.zip FOLDER FILE..."""
import os
import sys
import zipfile

out, folder, files = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(out + ".new", "w", zipfile.ZIP_STORED) as archive:
    for path in sorted(files):
        archive.write(path, os.path.relpath(path, folder))
os.replace(out + ".new", out)
