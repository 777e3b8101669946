// The page around the game: starts a fresh game program on the shipped world or on a folder
// from the player's disk, lays out the picture, shows the game's messages and its end.
"use strict";

(() => {
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const again = document.getElementById("again");
  const message = document.getElementById("message");
  const openButton = document.getElementById("open");
  const folderInput = document.getElementById("folder");

  // Fetched once: every game after the first starts from memory.
  const compiled = WebAssembly.compileStreaming(fetch("tilewalker.wasm"));
  const packedWorld = fetch("tilewalker.data").then((r) => r.arrayBuffer());

  let current = null; // the page's side of the game now running
  let world = null; // null for the packed world, else the files of the folder last opened
  canvas.dataset.pictures = "0"; // how many pictures the game has put on the canvas

  function say(text) {
    message.textContent = text;
  }

  // What one game program calls on the page (see src/platform/web_window.cpp).
  function pageFor() {
    return {
      stage,
      stopped: false,
      opened(title) {
        if (this.stopped) return;
        document.title = title;
        context.fillStyle = "#000";
        context.fillRect(0, 0, canvas.width, canvas.height);
        canvas.hidden = false;
      },
      show(rgba) {
        if (this.stopped) return;
        const picture = new ImageData(new Uint8ClampedArray(rgba), canvas.width, canvas.height);
        context.putImageData(picture, 0, 0);
        canvas.dataset.pictures = String(Number(canvas.dataset.pictures) + 1);
      },
      place(left, top, width, height) {
        if (this.stopped) return;
        Object.assign(canvas.style, {
          left: `${left}px`,
          top: `${top}px`,
          width: `${width}px`,
          height: `${height}px`,
        });
      },
      ended() {
        if (this.stopped) return;
        noticeText.textContent = "The game has ended (Esc was held).";
        notice.hidden = false;
        document.body.dataset.state = "ended";
        again.focus();
      },
    };
  }

  // The opened folder's files under /own, and the folder the game starts in: the one that
  // holds the data folder, found by the game's own lookup, in any letter case.
  function writeWorld(FS, world) {
    FS.mkdir("/own");
    for (const file of world.files) {
      let folder = "/own";
      for (const part of file.path.slice(0, -1)) {
        folder += "/" + part;
        if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      }
      FS.writeFile(folder + "/" + file.path[file.path.length - 1], file.bytes);
    }
    FS.mkdirTree(world.start);
    FS.chdir(world.start);
  }

  async function start() {
    if (current) {
      current.page.stopped = true;
      current.program?._stopListening();
    }
    notice.hidden = true;
    document.body.dataset.state = "starting";
    say("");
    const page = pageFor();
    const game = { page, program: null };
    current = game;
    const [module, packed] = await Promise.all([compiled, packedWorld]);
    const files = world;
    game.program = await createTilewalker({
      page,
      thisProgram: "tilewalker.js",
      noImageDecoding: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
      getPreloadedPackage: () => packed,
      preRun: [
        (program) => {
          if (files) writeWorld(program.FS, files);
          else {
            program.FS.mkdirTree("/world");
            program.FS.chdir("/world");
          }
        },
      ],
      print: (line) => console.log(line),
      printErr(line) {
        console.warn(line);
        if (!page.stopped) say(line);
      },
      onAbort(what) {
        if (!page.stopped) say(`The game stopped: ${what}`);
      },
    });
    if (page.stopped) {
      game.program._stopListening(); // another world was opened while this one started
    } else {
      document.body.dataset.state = "playing";
      window.tilewalker = game.program; // the running game, for the console and the tests
      canvas.focus();
    }
  }

  // Opened folders: the data folder itself, or the folder that holds it. Only files at that
  // depth are read, so that dropping a large folder by mistake costs little.
  function keep(parts) {
    const inData = (name) => name.toLowerCase() === "data";
    return parts.length === 2 || (parts.length === 3 && inData(parts[1]));
  }

  function openWorld(entries) {
    const files = entries.filter((f) => keep(f.path));
    const root = files.length ? files[0].path[0] : "";
    const start = root.toLowerCase() === "data" ? "/own" : `/own/${root}`;
    return { files, start };
  }

  async function readPicked(fileList) {
    const entries = [];
    for (const file of fileList) {
      const path = (file.webkitRelativePath || file.name).split("/");
      if (keep(path)) entries.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    return entries;
  }

  function readDirectory(entry) {
    const reader = entry.createReader();
    const all = [];
    return new Promise((resolve, reject) => {
      const next = () =>
        reader.readEntries((batch) => {
          if (!batch.length) return resolve(all);
          all.push(...batch);
          next();
        }, reject);
      next();
    });
  }

  async function readDropped(entry, path, entries) {
    if (entry.isFile) {
      if (!keep(path)) return;
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      entries.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    } else if (entry.isDirectory && path.length < 3) {
      for (const child of await readDirectory(entry)) {
        await readDropped(child, [...path, child.name], entries);
      }
    }
  }

  async function play(entries) {
    world = openWorld(entries);
    if (!world.files.length) say("That folder holds no files the game could read.");
    await start();
  }

  openButton.addEventListener("click", () => folderInput.click());
  folderInput.addEventListener("change", async () => {
    if (folderInput.files.length) await play(await readPicked(folderInput.files));
    folderInput.value = "";
  });

  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", async (event) => {
    event.preventDefault();
    const dropped = [...event.dataTransfer.items]
      .map((item) => item.webkitGetAsEntry?.())
      .filter(Boolean);
    const entries = [];
    for (const entry of dropped) {
      // Loose files dropped together stand for a data folder's contents.
      const path = entry.isFile ? ["data", entry.name] : [entry.name];
      await readDropped(entry, path, entries);
    }
    await play(entries);
  });

  again.addEventListener("click", () => start());

  // A click anywhere on the stage gives the keyboard back to the game.
  stage.addEventListener("mousedown", () => canvas.focus());

  // The on-screen buttons only on a touch screen: when its pointer is coarse, or at its
  // first touch.
  function showTouchButtons() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    window.dispatchEvent(new Event("resize"));
  }
  if (window.matchMedia("(pointer: coarse)").matches) showTouchButtons();
  window.addEventListener("touchstart", showTouchButtons, { capture: true, passive: true });

  start();
})();
