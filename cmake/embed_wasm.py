#!/usr/bin/env python3
"""Writes the page's module as one script: emscripten's glue, which defines
createTevrin, and the module's code in base64 after it, as
createTevrin.wasm, which the page's bridge decodes and gives it as
wasmBinary. Nothing is fetched, not even a data: URL, which the page's
Content-Security-Policy refuses.

    embed_wasm.py GLUE.js MODULE.wasm OUT.js
"""
import base64
import sys

glue, wasm, out = sys.argv[1:4]
with open(glue, encoding="utf-8") as f:
    script = f.read()
with open(wasm, "rb") as f:
    code = base64.b64encode(f.read()).decode("ascii")
with open(out, "w", encoding="utf-8") as f:
    f.write(script.rstrip("\n") + "\n")
    f.write("// The module's code, for the page's bridge to give createTevrin as wasmBinary.\n")
    f.write("createTevrin.wasm = '" + code + "';\n")
