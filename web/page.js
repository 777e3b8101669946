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

  // What one game program calls on the page (see src/platform/web/window.cpp).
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
        noticeText.textContent =
          "The game has ended (Esc was held). Enter, Space or a click plays again.";
        notice.hidden = false;
        document.body.dataset.state = "ended";
        again.focus();
      },
    };
  }

  // A file of a size past this is not copied in whole but read a piece at a time as the game
  // asks, so that a huge picture costs what the game takes from it. Reading in pieces costs far
  // more than the game's own reads, in time and in memory, so such a file gives at most
  // `lazyReadLimit` bytes in all: a text that long is no map the game could show, only its
  // first 32 MiB are played, and the page says so.
  const wholeFileLimit = 4 * 1024 * 1024;
  const lazyReadLimit = 32 * 1024 * 1024;
  const pieceSize = 1024 * 1024;

  // The bytes `start` up to `end` of `file`, now, into `bytes`. The game reads its files without
  // waiting, and on the page's own thread only a synchronous request can hand it a part of one.
  function readPieceNow(file, start, end, bytes) {
    const url = URL.createObjectURL(file.slice(start, end));
    try {
      const request = new XMLHttpRequest();
      request.open("GET", url, false);
      request.overrideMimeType("text/plain; charset=x-user-defined");
      request.send();
      const text = request.responseText;
      if (request.status !== 200 || text.length !== end - start) {
        throw new Error("the file changed or went away");
      }
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return bytes.subarray(0, text.length);
    } finally {
      URL.revokeObjectURL(url);
    }
  }

  // A file in the game's file system whose bytes stay in the player's file until read; the
  // last piece read is kept, as the game reads pictures and texts in short runs.
  function writeLazyFile(FS, folder, name, file, failed, cut) {
    const node = FS.createFile(folder, name, {}, true, false);
    const size = file.size;
    let piece = null;
    let pieceStart = 0;
    let room = null; // the one buffer that each piece read fills
    let given = 0; // bytes handed to the game so far
    let told = false;
    node.contents = { length: size };
    Object.defineProperty(node, "usedBytes", { get: () => size });
    const ops = { ...node.stream_ops };
    ops.read = (stream, buffer, offset, length, position) => {
      let done = 0;
      if (given + length > lazyReadLimit) {
        length = Math.max(0, lazyReadLimit - given);
        if (length === 0 && !told) {
          told = true;
          cut();
        }
      }
      while (done < length && position + done < size) {
        const at = position + done;
        if (!piece || at < pieceStart || at >= pieceStart + piece.length) {
          pieceStart = at - (at % pieceSize);
          try {
            room ??= new Uint8Array(pieceSize);
            piece = readPieceNow(file, pieceStart, Math.min(size, pieceStart + pieceSize), room);
          } catch (error) {
            piece = null;
            failed(error);
            throw new FS.ErrnoError(29); // EIO: the game goes on without the rest
          }
        }
        const from = at - pieceStart;
        const count = Math.min(length - done, piece.length - from);
        buffer.set(piece.subarray(from, from + count), offset + done);
        done += count;
      }
      given += done;
      return done;
    };
    node.stream_ops = ops;
  }

  // The opened world's files under /own, and the folder the game starts in: the one that holds
  // the data folder.
  function writeWorld(FS, world) {
    FS.mkdirTree("/own");
    for (const folder of world.folders) FS.mkdirTree("/own/" + folder.join("/"));
    for (const file of world.files) {
      let folder = "/own";
      for (const part of file.path.slice(0, -1)) {
        folder += "/" + part;
        if (!FS.analyzePath(folder).exists) FS.mkdirTree(folder);
      }
      const name = file.path[file.path.length - 1];
      if (file.bytes) FS.writeFile(`${folder}/${name}`, file.bytes);
      else writeLazyFile(FS, folder, name, file.file, file.failed, file.cut);
    }
    FS.mkdirTree(world.start);
    FS.chdir(world.start);
  }

  // This build's pread takes its offset's low word as signed and drops the high word, so that a
  // read from 2 GiB on fails; the game reads pictures at the offsets their headers give. The
  // page hands the program a pread that takes the whole offset.
  function mendPread(imports, program, memoryOf) {
    for (const table of Object.values(imports)) {
      for (const [name, original] of Object.entries(table)) {
        // Only the glue this was written for: the offset in two words, six arguments.
        if (typeof original !== "function" || original.name !== "_fd_pread") continue;
        if (original.length !== 6) continue;
        table[name] = (fd, vectors, count, low, high, done) => {
          const FS = program.FS;
          try {
            const stream = FS.getStream(fd);
            if (!stream) return 8; // EBADF
            const words = new Uint32Array(memoryOf().buffer);
            const bytes = new Int8Array(memoryOf().buffer);
            let position = high * 2 ** 32 + (low >>> 0);
            let total = 0;
            for (let i = 0; i < count; i++) {
              const at = words[(vectors >> 2) + 2 * i];
              const length = words[(vectors >> 2) + 2 * i + 1];
              const got = FS.read(stream, bytes, at, length, position);
              total += got;
              position += got;
              if (got < length) break;
            }
            words[done >> 2] = total;
            return 0;
          } catch (error) {
            if (error instanceof FS.ErrnoError) return error.errno;
            throw error;
          }
        };
      }
    }
  }

  // What the game prints names files as they sit in the page's file system; the player knows
  // them from the folder opened.
  const inPlayersTerms = (line) => line.replaceAll("/own/", "");

  async function start() {
    if (current) {
      current.page.stopped = true;
      current.program?._stopListening();
    }
    notice.hidden = true;
    document.body.dataset.state = "starting";
    // A world that cannot be played starts as the game starts without one, black, and the
    // page's reason stays in place of the game's own line, which speaks of the desktop.
    const own = world;
    const quiet = Boolean(own?.why);
    say(own?.why || own?.note || "");
    const page = pageFor();
    const game = { page, program: null };
    current = game;
    const [module, packed] = await Promise.all([compiled, packedWorld]);
    const settings = {
      page,
      thisProgram: "tilewalker.js",
      noImageDecoding: true,
      instantiateWasm(imports, receive) {
        let memory = null;
        mendPread(imports, settings, () => memory);
        WebAssembly.instantiate(module, imports).then((instance) => {
          memory = Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory);
          receive(instance);
        });
        return {};
      },
      getPreloadedPackage: () => packed,
      preRun: [
        (program) => {
          if (own) writeWorld(program.FS, own);
          else {
            program.FS.mkdirTree("/world");
            program.FS.chdir("/world");
          }
        },
      ],
      print: (line) => console.log(line),
      printErr(line) {
        console.warn(line);
        if (!page.stopped && !quiet) say(inPlayersTerms(line));
      },
      onAbort(what) {
        if (!page.stopped) say(`The game stopped: ${what}`);
      },
    };
    game.program = await createTilewalker(settings);
    if (page.stopped) {
      game.program._stopListening(); // another world was opened while this one started
    } else {
      document.body.dataset.state = "playing";
      window.tilewalker = game.program; // the running game, for the console and the tests
      canvas.focus();
    }
  }

  // The files the game opens in its data folder (src/world/loaders.cpp, pictures.cpp); nothing
  // else of an opened folder is read, so a large stray file costs nothing.
  const kindPictures = 11;
  const gameFiles = ["map.txt", "enemy.txt", "enemyloc.txt", "guy.bmp"];
  for (let n = 0; n < 10; n++) gameFiles.push(`t${n}.bmp`);
  for (let n = 0; n < kindPictures; n++) gameFiles.push(`${n}.bmp`);

  // Letter case as the game folds it: A to Z only.
  const folded = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase());

  // The entry the game takes for `wanted`: its own spelling when there, else the smallest
  // spelling in another case, whatever order the folder lists them in.
  function pick(entries, wanted) {
    let best = null;
    for (const entry of entries) {
      if (entry.name === wanted) return entry;
      if (folded(entry.name) !== wanted) continue;
      if (!best || entry.name < best.name) best = entry;
    }
    return best;
  }

  // A folder as the page sees it: `list()` gives its folders and files, each file with a
  // `file()` that yields the browser's File without reading it.
  function pickedFolder(fileList) {
    const root = { name: "", folders: new Map(), files: [] };
    for (const file of fileList) {
      const parts = (file.webkitRelativePath || file.name).split("/");
      let folder = root;
      for (const part of parts.slice(0, -1)) {
        if (!folder.folders.has(part)) {
          folder.folders.set(part, { name: part, folders: new Map(), files: [] });
        }
        folder = folder.folders.get(part);
      }
      folder.files.push({ name: parts[parts.length - 1], file: async () => file });
    }
    const wrap = (folder) => ({
      name: folder.name,
      list: async () => ({ folders: [...folder.folders.values()].map(wrap), files: folder.files }),
    });
    return [...root.folders.values()].map(wrap);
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

  function droppedFolder(entry) {
    let listing = null;
    return {
      name: entry.name,
      list: () => {
        listing ??= readDirectory(entry).then((children) => ({
          folders: children.filter((c) => c.isDirectory).map(droppedFolder),
          files: children.filter((c) => c.isFile).map((c) => ({
            name: c.name,
            file: () => new Promise((resolve, reject) => c.file(resolve, reject)),
          })),
        }));
        return listing;
      },
    };
  }

  // Loose files dropped together stand for a data folder's contents.
  function looseFiles(entries) {
    const files = entries.map((c) => ({
      name: c.name,
      file: () => new Promise((resolve, reject) => c.file(resolve, reject)),
    }));
    return { name: "data", loose: true, list: async () => ({ folders: [], files }) };
  }

  const dataFolderIn = async (folder) => pick((await folder.list()).folders, "data");

  // The data folder of an opened folder, by the game's rule: the one it holds, or itself; and,
  // as archives unpack into a folder of their own, the one a single folder inside it holds.
  // Gives the paths from the opened folder's parent to the data folder and to the start
  // folder; without a data folder, why not, and the opened folder to start in.
  async function findWorld(root) {
    const inRoot = await dataFolderIn(root);
    if (inRoot) return { data: inRoot, dataPath: [root.name, inRoot.name], start: [root.name] };
    if (folded(root.name) === "data") return { data: root, dataPath: [root.name], start: [] };
    const found = [];
    for (const folder of (await root.list()).folders) {
      const data = await dataFolderIn(folder);
      const start = [root.name, folder.name];
      if (data) found.push({ data, dataPath: [...start, data.name], start });
    }
    if (found.length === 1) return found[0];
    const names = found.map((f) => f.start[1]).sort().join(", ");
    const why = found.length
      ? `“${root.name}” holds several worlds (${names}): open one of them.`
      : `“${root.name}” holds no world: there is no data folder in it, and it is not one. Open ` +
        "the folder that holds your world's map.txt and pictures, or the folder above it.";
    return { data: null, start: [root.name], why };
  }

  // The game's files of the opened folder, read or ready to be read, and what the player should
  // know: why the world cannot be played, or which of its files could not be read.
  async function readWorld(root) {
    const found = await findWorld(root);
    const start = "/own" + found.start.map((part) => "/" + part).join("");
    if (!found.data) return { world: { files: [], folders: [], start }, why: found.why };
    const entries = (await found.data.list()).files;
    const files = [];
    const unread = [];
    for (const wanted of gameFiles) {
      const entry = pick(entries, wanted);
      if (!entry) continue;
      const path = [...found.dataPath, entry.name];
      const shownPath = (root.loose ? [entry.name] : path).join("/");
      try {
        const file = await entry.file();
        if (file.size <= wholeFileLimit) {
          files.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
        } else {
          const failed = (error) => say(`Could not read ${shownPath} (${error.message}).`);
          const cut = () => say(`${shownPath} is ${megabytes(file.size)}: the game was given ` +
            `its first ${megabytes(lazyReadLimit)} only.`);
          files.push({ path, file, failed, cut });
        }
      } catch (error) {
        unread.push(`${shownPath} (${error.message})`);
      }
    }
    // The data folder itself, even empty: the game then plays it as it would on the desktop.
    const world = { files, folders: [found.dataPath], start }; // as the game will see it
    if (!files.length) {
      const where = root.loose
        ? "The files dropped hold"
        : `The data folder of “${root.name}” holds`;
      const why = unread.length
        ? `${where} none of the game's files that could be read: ${unread.join("; ")}.`
        : `${where} none of the game's files (map.txt, enemy.txt, enemyloc.txt, the pictures ` +
          "t0.bmp to t9.bmp, guy.bmp and 0.bmp to 10.bmp), so there is nothing to play.";
      return { world, why };
    }
    const note = unread.length
      ? `Could not read ${unread.join("; ")}; the game goes on without it.`
      : "";
    return { world, note };
  }

  const megabytes = (bytes) => `${Math.round(bytes / 1e6).toLocaleString("en")} MB`;

  // Only the last folder opened counts: one still being read when another comes is dropped.
  let opening = 0;
  async function play(findRoot) {
    const ticket = ++opening;
    try {
      const root = await findRoot();
      if (ticket !== opening) return;
      let opened;
      if (root) {
        say(`Opening “${root.name}”…`);
        opened = await readWorld(root);
      } else {
        const why = "That folder holds no files.";
        opened = { world: { files: [], folders: [], start: "/own" }, why };
      }
      if (ticket !== opening) return;
      world = { ...opened.world, why: opened.why, note: opened.note };
      await start();
    } catch (error) {
      if (ticket !== opening) return;
      say(`That folder could not be opened (${error.message}); the game before it goes on.`);
    }
  }

  openButton.addEventListener("click", () => folderInput.click());
  folderInput.addEventListener("change", () => {
    const picked = [...folderInput.files];
    folderInput.value = "";
    play(async () => pickedFolder(picked)[0]);
  });

  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    const dropped = [...event.dataTransfer.items]
      .map((item) => item.webkitGetAsEntry?.())
      .filter(Boolean);
    play(async () => {
      const folders = dropped.filter((entry) => entry.isDirectory);
      if (folders.length > 1) throw new Error("drop one world's folder at a time");
      if (folders.length === 1) return droppedFolder(folders[0]);
      if (!dropped.length) throw new Error("nothing dropped was a file or a folder");
      return looseFiles(dropped);
    });
  });

  // Play again: the button, or Enter or Space wherever the keyboard is.
  function playAgain() {
    if (document.body.dataset.state === "ended") start();
  }
  again.addEventListener("click", playAgain);
  document.addEventListener("keydown", (event) => {
    if (document.body.dataset.state !== "ended" || event.repeat) return;
    if (event.code !== "Enter" && event.code !== "Space" && event.code !== "NumpadEnter") return;
    event.preventDefault(); // else the focused button would start a second game
    playAgain();
  });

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
