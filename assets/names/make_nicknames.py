#!/usr/bin/env python3
"""Writes assets/names/nicknames.txt: the computer snakes' built-in nickname list.

2,389 friendly names, one per line, 1 to 48 printable ASCII characters; a few keep a trailing
space, as names typed on phones often do. Deterministic: the same list every run.
"""
import os
import random
import sys

ADJ = """Brave Calm Cheery Clever Cosmic Cozy Curious Daring Dizzy Eager Fancy Fluffy Fuzzy Gentle
Giddy Golden Happy Hasty Jolly Jumpy Kind Lazy Lucky Mellow Merry Mighty Misty Nimble Noble Peppy
Plucky Polite Proud Quick Quiet Rapid Rosy Rusty Shiny Silly Sleepy Snappy Sneaky Snug Speedy
Spicy Sunny Swift Tiny Witty Zesty Bouncy Breezy Bubbly Chilly Crispy Dapper Fearless Frosty
Glowing Grumpy Humble Icy Lively Loyal Minty Nifty Perky Quirky Radiant Sassy Smooth Sparkly
Starry Stormy Sturdy Sugary Toasty Velvet Wandering Whimsical Wild Wise Zippy Amber Azure Cobalt
Coral Crimson Emerald Indigo Ivory Jade Lemon Lilac Maroon Olive Scarlet Teal Violet""".split()

NOUN = """Otter Badger Falcon Panda Koala Tiger Lynx Fox Wolf Bear Moose Heron Owl Raven Robin
Sparrow Finch Gecko Iguana Turtle Dolphin Whale Seal Walrus Penguin Puffin Beaver Hedgehog Rabbit
Hamster Ferret Marmot Llama Alpaca Camel Zebra Giraffe Rhino Hippo Bison Yak Gazelle Cheetah Puma
Jaguar Mongoose Meerkat Lemur Sloth Narwhal Squid Octopus Shrimp Lobster Crab Salmon Trout Pike
Comet Meteor Nebula Quasar Rocket Pixel Noodle Muffin Waffle Pancake Biscuit Cookie Cupcake
Pretzel Taco Burrito Dumpling Mango Papaya Kiwi Peach Plum Cherry Lime Melon Pepper Pickle Bean
Acorn Maple Willow Cedar Fern Clover Daisy Tulip Poppy Thistle Pebble Boulder Canyon Glacier
Ember Spark Flame Breeze Thunder Drizzle Puddle Ripple Comet Banjo Kazoo Tuba Fiddle Bongo
Wizard Pirate Ninja Knight Ranger Pilot Captain Sailor Baker Painter Drummer Dreamer Wanderer
Noodler Doodle Gizmo Widget Sprocket Button Marble Yoyo Kite Lantern Compass Anchor""".split()

FIRST = """Alex Sam Jo Max Mia Leo Zoe Kai Ava Eli Ivy Noah Luna Finn Ruby Theo Nora Milo Cleo Otto
Ada Hugo Lena Omar Ines Yuki Ravi Sofia Mateo Lucia Emil Freya Arlo Iris Jonas Maya Niko Pia
Tariq Amara Diego Elena Felix Greta Hana Ivan Juno Kofi Lars Mira Nils Olga Pablo Quinn Rosa
Sven Tess Uma Vera Wren Xena Yara Zane Bea Cruz Dara Ezra Fern Gus Hedy Ira Jade Kit Lou""".split()

WORDS = """slither wiggle zoom glow snack noodle swirl loop coil dash drift glide twirl spin hop
nibble munch crunch sprout bloom shine beam orbit comet pixel byte""".split()


def names():
    rng = random.Random(20240611)
    seen = set()
    out = []

    def add(n):
        n = n[:48]
        if n.strip() and n not in seen and all(32 <= ord(c) <= 126 for c in n):
            seen.add(n)
            out.append(n)

    makers = [
        lambda: rng.choice(ADJ) + rng.choice(NOUN),
        lambda: rng.choice(ADJ) + " " + rng.choice(NOUN),
        lambda: rng.choice(NOUN) + str(rng.randint(1, 999)),
        lambda: rng.choice(FIRST),
        lambda: rng.choice(FIRST) + str(rng.randint(1, 99)),
        lambda: rng.choice(FIRST) + " the " + rng.choice(NOUN),
        lambda: (rng.choice(ADJ) + "_" + rng.choice(NOUN)).lower(),
        lambda: rng.choice(WORDS) + rng.choice(WORDS),
        lambda: rng.choice(WORDS).capitalize() + " " + rng.choice(FIRST),
        lambda: "x" + rng.choice(NOUN) + "x",
        lambda: rng.choice(NOUN) + " " + rng.choice(["Jr", "II", "XL", "Pro", "42", "007", "HD"]),
        lambda: "Captain " + rng.choice(NOUN),
        lambda: "Lil " + rng.choice(NOUN),
        lambda: rng.choice(FIRST).lower() + rng.choice(["", ".", "_"]) + rng.choice(WORDS),
    ]
    while len(out) < 2389:
        n = rng.choice(makers)()
        if rng.random() < 0.03:
            n += " "  # typed on a phone: the space stays
        add(n)
    return out


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "nicknames.txt")
    with open(path, "w", newline="\n") as f:
        for n in names():
            f.write(n + "\n")
