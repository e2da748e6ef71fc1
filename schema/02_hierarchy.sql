-- Network hierarchy: energy company, networks enterprise, network district, supply centre,
-- busbar section, medium-voltage feeder. Each level hangs on the level above through "OwnerGUID";
-- deleting a level deletes everything below it.

CREATE TABLE "AOEnergo" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(50),
  CONSTRAINT "PK_AOEnergo" PRIMARY KEY (GUID)
);

CREATE TABLE "PES" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(50),
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  CONSTRAINT "PK_PES" PRIMARY KEY (GUID),
  CONSTRAINT "FK_PES_AOEnergo" FOREIGN KEY ("OwnerGUID") REFERENCES "AOEnergo" (GUID) ON DELETE CASCADE
);

CREATE TABLE "RES" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(50),
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  CONSTRAINT "PK_RES" PRIMARY KEY (GUID),
  CONSTRAINT "FK_RES_PES" FOREIGN KEY ("OwnerGUID") REFERENCES "PES" (GUID) ON DELETE CASCADE
);

CREATE TABLE "Centers" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(50),
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  CONSTRAINT "PK_Centers" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Centers_RES" FOREIGN KEY ("OwnerGUID") REFERENCES "RES" (GUID) ON DELETE CASCADE
);

-- "Unom" is the section's nominal voltage in kV; "Rc", "Xc" the supply system's resistance and
-- reactance seen from the section.
CREATE TABLE "Sections" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(8),
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  "Unom"      NUMERIC(9,2),
  "Rc"        NUMERIC(9,2),
  "Xc"        NUMERIC(9,2),
  CONSTRAINT "PK_Sections" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Sections_Centers" FOREIGN KEY ("OwnerGUID") REFERENCES "Centers" (GUID) ON DELETE CASCADE
);

-- A feeder's head node in "Nodes" carries the feeder's own GUID. "Dkor" is the date of the last
-- correction of the feeder's scheme.
CREATE TABLE "Fiders" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(32),
  "OwnerGUID" "TIntegerIdent" NOT NULL,
  "Dkor"      TIMESTAMP,
  CONSTRAINT "PK_Fiders" PRIMARY KEY (GUID),
  CONSTRAINT "FK_Fiders_Sections" FOREIGN KEY ("OwnerGUID") REFERENCES "Sections" (GUID) ON DELETE CASCADE
);

-- Identifiers of the hierarchy objects (company down to feeder) with their parents, kept by the
-- triggers below; a company has no parent. "ChildrenGUIDs" walks the hierarchy through it.
CREATE TABLE "GUID" (
  GUID        "TIntegerIdent" NOT NULL,
  "OwnerGUID" "TIntegerIdent",
  CONSTRAINT "PK_GUID" PRIMARY KEY (GUID)
);
CREATE INDEX "IX_GUID_Owner" ON "GUID" ("OwnerGUID");

-- Balance objects: a tree of their own that may hang below any object (or below each other, or
-- at the root with "OwnerGUID" 0), hence no foreign key on "OwnerGUID".
CREATE TABLE "BalanceObjects" (
  GUID        "TIntegerIdent" NOT NULL,
  "Name"      VARCHAR(100),
  "OwnerGUID" "TIntegerIdent",
  "Unom"      DOUBLE PRECISION,
  CONSTRAINT "PK_BalanceObjects" PRIMARY KEY (GUID)
);
CREATE INDEX "IX_BalanceObjects_Owner" ON "BalanceObjects" ("OwnerGUID");

SET TERM ^ ;

-- New rows take their GUID from "GUIDIdent" when the insert gives none (NULL or 0). A GUID given
-- explicitly is kept; if it lies beyond the generator, the generator is moved up to it so that the
-- next generated GUID cannot collide with it.

CREATE TRIGGER "AOEnergo_BI" FOR "AOEnergo" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "PES_BI" FOR "PES" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "RES_BI" FOR "RES" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "Centers_BI" FOR "Centers" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "Sections_BI" FOR "Sections" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "Fiders_BI" FOR "Fiders" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

CREATE TRIGGER "BalanceObjects_BI" FOR "BalanceObjects" ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE moved BIGINT;
BEGIN
  IF (NEW.GUID IS NULL OR NEW.GUID = 0) THEN
    NEW.GUID = GEN_ID("GUIDIdent", 1);
  ELSE IF (NEW.GUID > GEN_ID("GUIDIdent", 0)) THEN
    moved = GEN_ID("GUIDIdent", NEW.GUID - GEN_ID("GUIDIdent", 0));
END^

-- Upkeep of the identifier table "GUID" for every hierarchy level.

CREATE TRIGGER "AOEnergo_GUID" FOR "AOEnergo" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NULL);
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID) THEN
      UPDATE "GUID" SET GUID = NEW.GUID WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "PES_GUID" FOR "PES" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW."OwnerGUID");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID OR NEW."OwnerGUID" IS DISTINCT FROM OLD."OwnerGUID") THEN
      UPDATE "GUID" SET GUID = NEW.GUID, "OwnerGUID" = NEW."OwnerGUID" WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "RES_GUID" FOR "RES" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW."OwnerGUID");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID OR NEW."OwnerGUID" IS DISTINCT FROM OLD."OwnerGUID") THEN
      UPDATE "GUID" SET GUID = NEW.GUID, "OwnerGUID" = NEW."OwnerGUID" WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "Centers_GUID" FOR "Centers" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW."OwnerGUID");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID OR NEW."OwnerGUID" IS DISTINCT FROM OLD."OwnerGUID") THEN
      UPDATE "GUID" SET GUID = NEW.GUID, "OwnerGUID" = NEW."OwnerGUID" WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "Sections_GUID" FOR "Sections" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW."OwnerGUID");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID OR NEW."OwnerGUID" IS DISTINCT FROM OLD."OwnerGUID") THEN
      UPDATE "GUID" SET GUID = NEW.GUID, "OwnerGUID" = NEW."OwnerGUID" WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

CREATE TRIGGER "Fiders_GUID" FOR "Fiders" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO "GUID" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW."OwnerGUID");
  ELSE IF (UPDATING) THEN
  BEGIN
    IF (NEW.GUID <> OLD.GUID OR NEW."OwnerGUID" IS DISTINCT FROM OLD."OwnerGUID") THEN
      UPDATE "GUID" SET GUID = NEW.GUID, "OwnerGUID" = NEW."OwnerGUID" WHERE GUID = OLD.GUID;
  END
  ELSE
    DELETE FROM "GUID" WHERE GUID = OLD.GUID;
END^

SET TERM ; ^
