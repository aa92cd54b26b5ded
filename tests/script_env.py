"""Helpers of the whole-program script tests: dumps and the places of buttons in them."""
import json


def load(path):
    with open(path) as f:
        return json.load(f)


def at(dump, name):
    """The centre of a button's touch area, as script coordinates."""
    x, y, w, h = dump["buttons"][name]["rect"]
    return f"{x + w / 2:.1f} {y + h / 2:.1f}"
