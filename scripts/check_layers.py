"""Fails when one of the given sources includes a folder that does not stand above its own."""

import re
import sys

SHARED = ["platform", "server/foundation", "protocol"]
SERVER = SHARED + ["server/sql", "server/model", "server/pipeline", "server/providers", "server/engine",
                   "server/host", "server/shell", "server/service"]

ALLOWED = {layer: SERVER[:place + 1] for place, layer in enumerate(SERVER)}
ALLOWED |= {
    "driver/odbc": SHARED + ["driver/odbc"],
    "desktop/controls": SHARED + ["desktop/controls"],
    "desktop/admin": SHARED + ["desktop/controls", "desktop/admin"],
    "desktop/query": SHARED + ["desktop/controls", "desktop/query"],
    "tools/installers": SERVER + ["tools/installers"],
    "tools/loadprobe": SERVER + ["tools/loadprobe"],
}


def layer_of(path):
    return next((layer for layer in ALLOWED if path.startswith(layer + "/")), None)


def violations(path):
    layer = layer_of(path)
    if layer is None:
        return
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            include = re.match(r'#include "(.+/.+)"', line)
            if include and layer_of(include[1]) not in ALLOWED[layer]:
                yield f"{path}:{number}: {layer} may not include {include[1]}"


found = [text for path in sys.argv[1:] for text in violations(path)]
sys.exit("\n".join(found) if found else 0)
