#!/usr/bin/python3
# What a screen reader sees of the Tomeliq window, through AT-SPI.
#   accessible_tree.py names   prints "role|name|text" for each node of the window with a name or text
#   accessible_tree.py focused prints "role|name" of the node that has the keyboard focus
import signal
import sys

import pyatspi


def app_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == 'Tomeliq':
                return window
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 80)).replace('\n', ' ')
    except NotImplementedError:
        return ''


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def main():
    # A reader that stops early (grep -q) is no failure.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    window = app_window()
    if window is None:
        print('no window', file=sys.stderr)
        return 1
    if sys.argv[1] == 'names':
        for node in walk(window):
            if node.name or text_of(node) or node.getRoleName() in ('status bar', 'entry'):
                print(f'{node.getRoleName()}|{node.name}|{text_of(node)}')
    else:
        # The web view holds the focus too: the deepest node that has it is the control.
        focused = None
        for node in walk(window):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                focused = node
        if focused is not None:
            print(f'{focused.getRoleName()}|{focused.name}')
    return 0


sys.exit(main())
