// The bundled sample scene: a storeroom seen from a camera on its ceiling.
//
// Units are metres. POV-Ray's axes: x east, y up, z north. The room spans
// x -3..3, z -2.5..2.5, floor at y 0, ceiling at y 3; the camera hangs at the
// centre, 0.4 m below the ceiling, and renders the whole sphere around it as
// an equirectangular picture whose centre column looks north.
//
//   north wall (yaw 0)    the exit door, a green EXIT sign above it
//   east wall  (yaw 90)   a wide window of three panes, a fence outside,
//                         sunlight on the floor
//   south wall (yaw 180)  a shelf unit of labelled boxes, a PARTS sign
//   west wall  (yaw 270)  the double door of the store, a STORE sign
//
// No radiosity, no jitter, no random textures: rendered on one thread, the
// picture is the same every time (make-sample.sh renders it that way).

#version 3.7;

global_settings {
    assumed_gamma 1.0
    ambient_light rgb 1
    max_trace_level 6
}

#declare CameraHeight = 2.6;
#declare RoomHalfX = 3.0;
#declare RoomHalfZ = 2.5;
#declare RoomHeight = 3.0;
#declare WallThickness = 0.15;

camera {
    spherical
    angle 360 180
    location <0, CameraHeight, 0>
    look_at <0, CameraHeight, 1>
}

// ---------------------------------------------------------------- finishes
#declare Matte = finish { ambient 0.22 diffuse 0.75 }
#declare Satin = finish { ambient 0.22 diffuse 0.7 specular 0.15 roughness 0.05 }
#declare Glow = finish { ambient 1 diffuse 0 }

#macro Paint(Colour) texture { pigment { color srgb Colour } finish { Matte } } #end
#macro Gloss(Colour) texture { pigment { color srgb Colour } finish { Satin } } #end

// ---------------------------------------------------------------- lights
// Two ceiling panels (soft area lights) and the sun through the east window.
#macro CeilingPanel(Z)
    light_source {
        <0, RoomHeight - 0.05, Z>
        color srgb <1, 0.97, 0.92> * 0.55
        area_light <2.4, 0, 0>, <0, 0, 0.4>, 5, 2
        fade_distance 2.5 fade_power 1
    }
    box {
        <-1.2, RoomHeight - 0.03, Z - 0.2>, <1.2, RoomHeight, Z + 0.2>
        texture { pigment { color rgb 1 } finish { Glow } }
        no_shadow
    }
#end
CeilingPanel(-1.25)
CeilingPanel(1.25)

light_source {
    <60, 45, 14>
    color srgb <1, 0.95, 0.85> * 0.75
    parallel point_at <0, 0, 0>
}

// ---------------------------------------------------------------- outdoors
sky_sphere {
    pigment {
        gradient y
        color_map {
            [0.00 color srgb <0.85, 0.90, 0.95>]
            [0.35 color srgb <0.45, 0.65, 0.90>]
            [1.00 color srgb <0.30, 0.50, 0.85>]
        }
    }
}
plane { y, -0.01 texture { pigment { color srgb <0.42, 0.58, 0.30> } finish { ambient 0.5 diffuse 0.6 } } }

// A board fence 8 m east of the room, seen through the window.
union {
    #for (Board, -60, 60)
        box { <8, 0, Board * 0.25 - 0.11>, <8.03, 1.6, Board * 0.25 + 0.11> }
    #end
    box { <7.94, 0.35, -15>, <8, 0.45, 15> }
    box { <7.94, 1.25, -15>, <8, 1.35, 15> }
    texture { pigment { color srgb <0.62, 0.45, 0.30> } finish { ambient 0.45 diffuse 0.6 } }
}

// ---------------------------------------------------------------- floor
// Checkered tiles of 0.5 m whose seams line up with the walls.
box {
    <-RoomHalfX, -0.01, -RoomHalfZ>, <RoomHalfX, 0, RoomHalfZ>
    texture {
        pigment { checker color srgb <0.86, 0.84, 0.78>, color srgb <0.38, 0.42, 0.48> scale 0.5 }
        finish { ambient 0.22 diffuse 0.7 specular 0.1 roughness 0.03 }
    }
}

// Painted floor markings: a yellow walkway from the exit to the store door,
// hazard stripes in front of the shelves, and lettering.
#declare MarkingYellow = <0.95, 0.78, 0.10>;
#macro FloorStrip(X1, Z1, X2, Z2, Colour)
    box { <X1, 0, Z1>, <X2, 0.002, Z2> Paint(Colour) }
#end
FloorStrip( 0.57, -0.63,  0.63, 2.50, MarkingYellow)
FloorStrip(-0.63,  0.57, -0.57, 2.50, MarkingYellow)
FloorStrip(-3.00,  0.57, -0.57, 0.63, MarkingYellow)
FloorStrip(-3.00, -0.63,  0.63, -0.57, MarkingYellow)

#declare HazardStripes = box {
    <-1.6, 0, -2.50>, <1.6, 0.002, -2.05>
    texture {
        pigment {
            gradient x
            color_map { [0.5 color srgb MarkingYellow] [0.5 color srgb <0.08, 0.08, 0.08>] }
            scale 0.3 rotate y * 45
        }
        finish { Matte }
    }
}
object { HazardStripes }

// A word painted on a patch of colour, lying flat and reading from the centre
// of the room toward the wall it is near: Heading is that wall's compass
// direction in degrees, Distance the word's from the centre.
#macro FloorWord(Word, Size, Heading, Distance, Lettering, Patch)
    #local Glyphs = text { ttf "cyrvetic.ttf" Word 0.002, 0 }
    #local Centre = (min_extent(Glyphs) + max_extent(Glyphs)) / 2;
    #local Extent = max_extent(Glyphs) - min_extent(Glyphs);
    union {
        object { Glyphs translate -Centre scale <Size, Size, 1> translate <0, 0, -0.003> Paint(Lettering) }
        box { <-Extent.x * Size / 2 - 0.1, -Extent.y * Size / 2 - 0.08, -0.0015>,
              <Extent.x * Size / 2 + 0.1, Extent.y * Size / 2 + 0.08, 0> Paint(Patch) }
        rotate x * 90
        translate <0, 0.003, Distance>
        rotate y * Heading
    }
#end
FloorWord("EXIT", 0.36, 0, 1.55, <0.97, 0.97, 0.95>, <0.05, 0.45, 0.22>)
FloorWord("LOADING", 0.30, 90, 1.9, <0.08, 0.08, 0.08>, MarkingYellow)
FloorWord("KEEP CLEAR", 0.24, 180, 1.75, <0.08, 0.08, 0.08>, MarkingYellow)
FloorWord("STORE", 0.26, 270, 2.0, <0.97, 0.97, 0.95>, <0.16, 0.30, 0.58>)

// ---------------------------------------------------------------- walls
#declare WallPlaster = texture { pigment { color srgb <0.90, 0.88, 0.83> } finish { Matte } }
#declare SkirtingGrey = <0.35, 0.36, 0.38>;

#declare DoorNorth = box { <-0.5, 0, RoomHalfZ - 0.1>, <0.5, 2.1, RoomHalfZ + WallThickness + 0.1> }
#declare WindowEast = box { <RoomHalfX - 0.1, 0.9, -1.3>, <RoomHalfX + WallThickness + 0.1, 2.2, 1.3> }
#declare DoorWest = box { <-RoomHalfX - WallThickness - 0.1, 0, -0.9>, <-RoomHalfX + 0.1, 2.2, 0.9> }

difference {
    box {
        <-RoomHalfX - WallThickness, 0, -RoomHalfZ - WallThickness>,
        <RoomHalfX + WallThickness, RoomHeight + 0.1, RoomHalfZ + WallThickness>
    }
    box { <-RoomHalfX, -1, -RoomHalfZ>, <RoomHalfX, RoomHeight, RoomHalfZ> }
    object { DoorNorth }
    object { WindowEast }
    object { DoorWest }
    texture { WallPlaster }
}

// Skirting boards along the foot of every wall, broken at the doors.
#declare Skirting = union {
    box { <-RoomHalfX, 0, RoomHalfZ - 0.02>, <-0.5, 0.1, RoomHalfZ> }
    box { <0.5, 0, RoomHalfZ - 0.02>, <RoomHalfX, 0.1, RoomHalfZ> }
    box { <-RoomHalfX, 0, -RoomHalfZ>, <RoomHalfX, 0.1, -RoomHalfZ + 0.02> }
    box { <RoomHalfX - 0.02, 0, -RoomHalfZ>, <RoomHalfX, 0.1, RoomHalfZ> }
    box { <-RoomHalfX, 0, -RoomHalfZ>, <-RoomHalfX + 0.02, 0.1, -0.9> }
    box { <-RoomHalfX, 0, 0.9>, <-RoomHalfX + 0.02, 0.1, RoomHalfZ> }
    Paint(SkirtingGrey)
}
object { Skirting }

// ---------------------------------------------------------------- signs
// A plaque W wide and H high, centred on the origin, its face toward -z
// (the way a sign on the north wall faces the room).
#macro Sign(Word, W, H, Background, Lettering)
    #local Glyphs = text { ttf "cyrvetic.ttf" Word 0.01, 0 }
    #local Centre = (min_extent(Glyphs) + max_extent(Glyphs)) / 2;
    #local Extent = max_extent(Glyphs) - min_extent(Glyphs);
    #local Size = min(0.75 * W / Extent.x, 0.7 * H / Extent.y);
    union {
        box { <-W / 2, -H / 2, 0>, <W / 2, H / 2, 0.02> Gloss(Background) }
        object {
            Glyphs
            translate -Centre
            scale <Size, Size, 1>
            translate <0, 0, -0.005>
            Paint(Lettering)
        }
    }
#end

// Turns a north-wall object to the wall at compass Heading (degrees) and
// puts it Along metres to the right of that wall's middle, seen from inside.
#macro OnWall(Heading, Along)
    #local Depth = (mod(Heading, 180) = 0 ? RoomHalfZ : RoomHalfX);
    translate <Along, 0, Depth>
    rotate y * Heading
#end

// ---------------------------------------------------------------- doors
// A panelled door leaf W wide and H high with its lever handle on the right
// (HandleSide 1) or the left (-1); origin at the floor in the middle of the
// opening, face toward -z.
#macro DoorLeaf(W, H, Colour, HandleSide)
  union {
    union {
        box { <-W / 2, 0, 0.03>, <W / 2, H, 0.07> }
        box { <-W / 2 + 0.08, 1.15, 0.02>, <W / 2 - 0.08, H - 0.1, 0.03> }
        box { <-W / 2 + 0.08, 0.12, 0.02>, <W / 2 - 0.08, 1.0, 0.03> }
        Gloss(Colour)
    }
    union {
        cylinder { <HandleSide * (W / 2 - 0.09), 1.0, 0.03>, <HandleSide * (W / 2 - 0.09), 1.0, -0.03>, 0.02 }
        box { <HandleSide * (W / 2 - 0.09) - 0.12 * HandleSide, 0.985, -0.04>,
              <HandleSide * (W / 2 - 0.09), 1.015, -0.02> }
        texture { pigment { color srgb <0.75, 0.75, 0.72> } finish { ambient 0.2 diffuse 0.5 specular 0.6 roughness 0.01 metallic } }
    }
  }
#end

#macro DoorCasing(HalfW, H)
    union {
        box { <-HalfW - 0.08, 0, -0.03>, <-HalfW, H + 0.08, 0.0> }
        box { <HalfW, 0, -0.03>, <HalfW + 0.08, H + 0.08, 0.0> }
        box { <-HalfW - 0.08, H, -0.03>, <HalfW + 0.08, H + 0.08, 0.0> }
        Paint(<0.97, 0.97, 0.96>)
    }
#end

// The exit: one red door in the north wall.
union {
    DoorLeaf(1.0, 2.1, <0.62, 0.12, 0.10>, 1)
    DoorCasing(0.5, 2.1)
    object { Sign("EXIT", 0.7, 0.26, <0.05, 0.55, 0.25>, <1, 1, 1>) translate <0, 2.42, -0.02> }
    OnWall(0, 0)
}

// The store: a blue double door in the west wall.
union {
    object { DoorLeaf(0.9, 2.2, <0.16, 0.30, 0.58>, 1) translate <-0.45, 0, 0> }
    object { DoorLeaf(0.9, 2.2, <0.16, 0.30, 0.58>, -1) translate <0.45, 0, 0> }
    DoorCasing(0.9, 2.2)
    object { Sign("STORE", 0.9, 0.26, <0.95, 0.95, 0.93>, <0.12, 0.22, 0.50>) translate <0, 2.5, -0.02> }
    OnWall(270, 0)
}

// ---------------------------------------------------------------- window
// The east window: a white frame, two mullions, a sill; open to the sky.
union {
    box { <-1.3, 0.9, -0.04>, <1.3, 0.96, 0.12> }
    box { <-1.3, 2.14, -0.02>, <1.3, 2.2, 0.10> }
    box { <-1.3, 0.9, -0.02>, <-1.24, 2.2, 0.10> }
    box { <1.24, 0.9, -0.02>, <1.3, 2.2, 0.10> }
    box { <-0.45, 0.9, 0.02>, <-0.40, 2.2, 0.08> }
    box { <0.40, 0.9, 0.02>, <0.45, 2.2, 0.08> }
    box { <-1.24, 1.52, 0.03>, <1.24, 1.56, 0.07> }
    box { <-1.4, 0.86, -0.10>, <1.4, 0.9, 0.0> }
    Paint(<0.97, 0.97, 0.96>)
    OnWall(90, 0)
}

// A notice board right of the exit, over the table.
union {
    box { <-0.6, 1.3, -0.03>, <0.6, 2.1, 0> Paint(<0.55, 0.38, 0.22>) }
    box { <-0.56, 1.34, -0.035>, <0.56, 2.06, -0.03> Paint(<0.74, 0.58, 0.40>) }
    box { <-0.48, 1.62, -0.04>, <-0.18, 2.0, -0.035> Paint(<0.98, 0.98, 0.97>) }
    box { <-0.10, 1.72, -0.04>, <0.22, 1.98, -0.035> Paint(<0.98, 0.92, 0.45>) }
    box { <0.28, 1.45, -0.04>, <0.50, 1.95, -0.035> Paint(<0.70, 0.85, 0.98>) }
    box { <-0.40, 1.40, -0.04>, <0.15, 1.58, -0.035> Paint(<0.98, 0.75, 0.75>) }
    OnWall(0, 1.75)
}

// A clock beside the window, left of it.
union {
    cylinder { <0, 0, 0>, <0, 0, 0.03>, 0.2 Paint(<0.96, 0.96, 0.94>) }
    torus { 0.2, 0.015 rotate x * 90 Paint(<0.1, 0.1, 0.1>) }
    box { <-0.008, 0, -0.005>, <0.008, 0.15, 0> rotate z * -60 Paint(<0.1, 0.1, 0.1>) }
    box { <-0.01, 0, -0.006>, <0.01, 0.10, -0.001> rotate z * 120 Paint(<0.1, 0.1, 0.1>) }
    translate <0, 2.45, -0.03>
    OnWall(90, -1.95)
}

// ---------------------------------------------------------------- shelves
// The south wall: a grey steel shelf unit 2.4 m wide, four shelves, boxes
// with painted labels.
#declare ShelfGrey = <0.45, 0.47, 0.50>;
#declare Cardboard = <0.70, 0.52, 0.32>;

#macro LabelledBox(W, H, D, Colour, Label)
    union {
        box { <-W / 2, 0, -D / 2>, <W / 2, H, D / 2> Paint(Colour) }
        object {
            Sign(Label, W * 0.7, H * 0.4, <0.97, 0.97, 0.95>, <0.1, 0.1, 0.1>)
            translate <0, H / 2, -D / 2 - 0.021>
        }
    }
#end

union {
    box { <-1.22, 0, -0.45>, <-1.18, 2.0, 0.0> Paint(ShelfGrey) }
    box { <1.18, 0, -0.45>, <1.22, 2.0, 0.0> Paint(ShelfGrey) }
    #for (Level, 0, 3)
        box { <-1.18, 0.1 + Level * 0.6, -0.45>, <1.18, 0.13 + Level * 0.6, 0.0> Paint(ShelfGrey) }
    #end
    object { LabelledBox(0.5, 0.35, 0.35, Cardboard, "A1") translate <-0.85, 0.13, -0.22> }
    object { LabelledBox(0.6, 0.40, 0.35, Cardboard, "A2") translate <-0.2, 0.13, -0.22> }
    object { LabelledBox(0.5, 0.30, 0.35, <0.75, 0.20, 0.15>, "A3") translate <0.6, 0.13, -0.22> }
    object { LabelledBox(0.45, 0.30, 0.3, <0.20, 0.45, 0.70>, "B1") translate <-0.9, 0.73, -0.2> }
    object { LabelledBox(0.45, 0.30, 0.3, <0.20, 0.45, 0.70>, "B2") translate <-0.35, 0.73, -0.2> }
    object { LabelledBox(0.7, 0.45, 0.35, Cardboard, "B3") translate <0.55, 0.73, -0.22> }
    object { LabelledBox(0.8, 0.35, 0.35, Cardboard, "C1") translate <-0.6, 1.33, -0.22> }
    object { LabelledBox(0.5, 0.40, 0.35, <0.25, 0.55, 0.30>, "C2") translate <0.5, 1.33, -0.22> }
    object { LabelledBox(0.4, 0.30, 0.3, <0.90, 0.75, 0.20>, "D1") translate <-0.8, 1.93, -0.2> }
    object { LabelledBox(0.6, 0.25, 0.3, Cardboard, "D2") translate <0.3, 1.93, -0.2> }
    object { Sign("PARTS", 0.9, 0.26, <0.95, 0.55, 0.10>, <0.1, 0.1, 0.1>) translate <0, 2.55, -0.02> }
    OnWall(180, 0)
}

// ---------------------------------------------------------------- on the floor
// A work table in the north-east corner, boxes stacked in the others.
#declare TableTop = <0.55, 0.40, 0.25>;
union {
    box { <-0.8, 0.72, -0.4>, <0.8, 0.76, 0.4> Paint(TableTop) }
    #for (Corner, 0, 3)
        box { <-0.04, 0, -0.04>, <0.04, 0.72, 0.04>
              translate <(mod(Corner, 2) * 2 - 1) * 0.72, 0, (div(Corner, 2) * 2 - 1) * 0.32>
              Paint(<0.2, 0.2, 0.22>) }
    #end
    box { <-0.3, 0.76, -0.2>, <0.1, 0.78, 0.1> Paint(<0.96, 0.96, 0.96>) }
    object { LabelledBox(0.35, 0.25, 0.3, <0.85, 0.30, 0.20>, "TOOLS") translate <0.45, 0.76, 0> }
    translate <1.9, 0, 1.8>
}

union {
    object { LabelledBox(0.6, 0.5, 0.5, Cardboard, "FRAGILE") }
    object { LabelledBox(0.5, 0.4, 0.45, Cardboard, "12") translate <0, 0.5, 0> rotate y * 12 }
    object { LabelledBox(0.55, 0.45, 0.5, Cardboard, "13") translate <0.62, 0, 0.05> }
    translate <-2.3, 0, 1.85>
}

union {
    object { LabelledBox(0.6, 0.45, 0.5, <0.35, 0.55, 0.75>, "SPARES") rotate y * 90 }
    object { LabelledBox(0.5, 0.4, 0.45, Cardboard, "21") translate <0, 0, -0.62> rotate y * 90 }
    translate <2.5, 0, -1.9>
}

// A pallet with a crate on it, south-west of the centre.
union {
    #for (Slat, 0, 4)
        box { <-0.6, 0.10, -0.4 + Slat * 0.19>, <0.6, 0.13, -0.31 + Slat * 0.19> }
    #end
    box { <-0.6, 0, -0.4>, <-0.5, 0.10, 0.4> }
    box { <-0.05, 0, -0.4>, <0.05, 0.10, 0.4> }
    box { <0.5, 0, -0.4>, <0.6, 0.10, 0.4> }
    Paint(<0.72, 0.60, 0.42>)
    translate <-1.6, 0, -1.3>
}
object { LabelledBox(0.9, 0.6, 0.6, <0.58, 0.44, 0.28>, "CRATE 7") translate <-1.6, 0.13, -1.3> }
