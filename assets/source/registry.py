"""Where each drawing function registers itself: key -> (folder, file stem, title, function)."""

DRAWINGS = {}


def animal(number, title):
    def register(fn):
        DRAWINGS["animal%d" % number] = ("animals", "animal%d" % number, title, fn)
        return fn
    return register


def platform(stem, title):
    def register(fn):
        DRAWINGS[stem] = ("platforms", stem, title, fn)
        return fn
    return register
